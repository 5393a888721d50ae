"""Saving: what a new archive keeps of the old one, and how it reaches a file."""

import concurrent.futures
import errno
import io
import json
import os
import pathlib
import re
import resource
import stat
import subprocess
import sys
import zipfile

import docx as python_docx
import pytest
from support import corpus, refused
from support.packages import MAIN, document_entries, docx, unzipped, zipped
from support.zip_surgery import compressed_bytes, infos, patched, with_entry

from tavix._core import Package

EPOCH = (1980, 1, 1, 0, 0, 0)
DOS, UNIX, OTHER = 0, 3, 10

CORPUS_REFUSALS = {
    "document-with-password.docx": "Encrypted/compound Office packages are unsupported",
    "May_12_04.docx": "Invalid OPC part URI: /word/",  # It has internal relationships to a fragment alone.
}


def edit(package):
    tree = package.xml(package.main_part)
    tree.insert_comment(tree.root, 0, "edited")
    return package


def kept_details(data):
    return {
        name: (compressed_bytes(data, info), info.compress_type, info.CRC, info.file_size, info.date_time, info.comment)
        for name, info in infos(data).items()
    }


@corpus.each(corpus.documents())
def test_a_real_document_survives_an_edit(path):
    data = path.read_bytes()
    if path.name in CORPUS_REFUSALS:
        with refused(ValueError, CORPUS_REFUSALS[path.name]):
            Package(data)
        return
    package = Package(data)
    main, tree = package.main_part[1:], package.xml(package.main_part)
    is_strict = "purl.oclc.org" in tree.qname(tree.root)[0]
    assert package.bytes() == data

    saved = edit(package).bytes()
    before, after = kept_details(data), kept_details(saved)
    assert list(after) == list(before)
    assert [name for name in after if after[name] != before[name]] == [main]
    assert b"<!--edited-->" in unzipped(saved)[main]
    assert Package(saved).part_names() == package.part_names()
    if not is_strict:
        assert python_docx.Document(io.BytesIO(saved)).element[0].text == "edited"


def test_old_entries_keep_their_places_and_new_ones_follow_in_byte_order():
    entries = document_entries(extra={"word/": "", "gone.png": "", "last.png": "old"})
    package = Package(zipped(entries, zipfile.ZIP_STORED, comment=b"archive note"))
    for name in ("/a.png", "/Z.png", "/brief.png"):
        package.add_part(name, "image/png", b"new")
    for name in ("/gone.png", "/brief.png"):
        package.remove_part(name)
    saved = edit(package).bytes()

    assert list(infos(saved)) == [*(name for name in entries if name != "gone.png"), "Z.png", "a.png"]
    assert infos(saved)[MAIN[1:]].compress_type == zipfile.ZIP_STORED
    new = infos(saved)["a.png"]
    assert (new.compress_type, new.date_time, new.external_attr >> 16) == (zipfile.ZIP_DEFLATED, EPOCH, 0o100644)
    assert saved.endswith(b"archive note")
    assert package.bytes() == saved


def test_each_save_has_the_edits_so_far():
    package = Package.new()
    tree = package.xml(MAIN)
    for count in (1, 2):
        edit(package)
        assert unzipped(package.bytes())[MAIN[1:]].count(b"<!--edited-->") == count
    assert tree.same_state(package.xml(MAIN))


@pytest.mark.parametrize("replaced", [False, True])
@pytest.mark.parametrize(
    "host, attributes, permissions, date, kept_date",
    [
        (UNIX, 0o104750 << 16, 0o750, (2024, 2, 29, 23, 59, 58), True),
        (UNIX, 0x20, 0, (2023, 2, 29, 0, 0, 0), False),
        (DOS, 0, 0o644, (1980, 0, 0, 0, 0, 0), False),
        (DOS, 0x20, 0o664, (2024, 1, 1, 24, 0, 0), False),
        (DOS, 0x10, 0o775, (2107, 12, 31, 0, 0, 0), True),
        (DOS, 0x11, 0o555, (2024, 1, 1, 0, 60, 0), False),
        (OTHER, 0x01, 0o644, EPOCH, True),
    ],
)
def test_an_entry_keeps_its_permissions_and_a_valid_date(replaced, host, attributes, permissions, date, kept_date):
    data = with_entry("a.png", b"old", create_system=host, date_time=date, comment=b"note")
    package = edit(Package(patched(data, "central", "a.png", attributes=attributes)))
    if replaced:
        package.replace_part("/a.png", b"new")
    info = infos(package.bytes())["a.png"]
    assert (info.external_attr >> 16, info.date_time) == (stat.S_IFREG | permissions, date if kept_date else EPOCH)
    assert info.comment == (b"" if replaced else b"note")


def test_a_copied_entry_no_longer_announces_a_data_descriptor():
    class Pipe(io.BytesIO):
        def seek(self, *arguments):
            raise OSError

    pipe = Pipe()
    with zipfile.ZipFile(pipe, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, content in document_entries().items():
            archive.writestr(name, content)
    assert all(info.flag_bits & 8 for info in infos(pipe.getvalue()).values())
    saved = edit(Package(pipe.getvalue())).bytes()
    assert not any(info.flag_bits & 8 for info in infos(saved).values())
    assert unzipped(saved)["_rels/.rels"] == unzipped(pipe.getvalue())["_rels/.rels"]


def test_a_large_entry_is_checked_and_copied():
    content = bytes(17 << 20)
    data = docx(extra={"a.png": content})
    assert Package(edit(Package(data)).bytes()).read_part("/a.png") == content
    with refused(ValueError, "Invalid or unsupported ZIP archive: Invalid checksum"):
        edit(Package(patched(data, "central", "a.png", crc=1))).bytes()


def test_what_could_not_be_opened_again_is_not_saved():
    over_limit = "Saved package exceeds the 10,000 entry or 1 GiB uncompressed limit"
    package = Package.new()
    for number in range(10_000 - 3):
        package.add_part(f"/{number}", "a/b", b"")
    assert len(Package(package.bytes()).part_names()) == 10_000
    package.add_part("/more", "a/b", b"")
    with refused(ValueError, over_limit):
        package.bytes()

    data = docx(extra={f"{number}.png": "" for number in range(4)})
    for number in range(4):
        data = patched(data, "central", f"{number}.png", size=(256 << 20) - 1000)
    package = Package(data)
    package.add_part("/more", "a/b", bytes(4000))
    with refused(ValueError, over_limit):
        package.bytes()

    package = Package.new()
    package.add_part("/" + "a" * 0x10000, "a/b", b"")
    with pytest.raises(ValueError, match="^Invalid or unsupported ZIP archive: "):
        package.bytes()


def test_a_comment_that_would_pass_for_a_zip64_locator_is_not_saved():
    disguised = zipfile.ZipInfo("a.png")
    disguised.comment = b"PK\6\7" + bytes(16)
    package = Package(docx(extra={disguised: "", "last.png": ""}))
    package.remove_part("/last.png")
    with pytest.raises(ValueError, match="^Invalid or unsupported ZIP archive: "):
        package.bytes()


def test_saving_beside_other_threads_loses_no_change():
    package = Package.new()

    def work(number):
        edit(package).add_part(f"/{number}", "a/b", b"")
        return f"/{number}" in Package(package.bytes()).part_names()

    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        assert all(pool.map(work, range(100)))
    assert unzipped(package.bytes())[MAIN[1:]].count(b"<!--edited-->") == 100


def test_save_replaces_the_file_and_keeps_its_permissions(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    package, target, link = Package.new(), tmp_path / "é.docx", tmp_path / "link.docx"
    package.save("é.docx")
    assert (target.read_bytes(), stat.S_IMODE(target.stat().st_mode)) == (package.bytes(), 0o600)

    target.chmod(0o640)
    edit(package).save(str(target))
    first = package.bytes()
    link.symlink_to(target)
    edit(package).save(str(link))
    assert (target.read_bytes(), link.read_bytes()) == (first, package.bytes())
    assert target.lstat().st_mode == link.lstat().st_mode == stat.S_IFREG | 0o640
    assert sorted(os.listdir()) == ["link.docx", "é.docx"]


def save_on_a_full_disk(package, target):
    limits = resource.getrlimit(resource.RLIMIT_FSIZE)
    resource.setrlimit(resource.RLIMIT_FSIZE, (100, limits[1]))
    try:
        package.save(str(target))
    finally:
        resource.setrlimit(resource.RLIMIT_FSIZE, limits)


def save_with_a_dead_tree(package, target):
    package.xml(MAIN).invalidate()
    package.save(str(target))


@pytest.mark.parametrize(
    "save, kind",
    [
        (save_on_a_full_disk, OSError),
        (save_with_a_dead_tree, ReferenceError),
        (lambda package, target: package.save(f"{target}\0.bak"), OSError),
        (lambda package, target: package.save(str(target.parent / "folder")), IsADirectoryError),
        (lambda package, target: package.save(str(target.parent / "absent" / "a.docx")), FileNotFoundError),
        (lambda package, target: package.save(target), TypeError),
    ],
)
def test_a_failed_save_leaves_no_trace(tmp_path, save, kind):
    target = tmp_path / "a.docx"
    target.write_bytes(b"precious")
    (tmp_path / "folder").mkdir()
    with pytest.raises(kind):
        save(Package.new(), target)
    assert (sorted(os.listdir(tmp_path)), target.read_bytes()) == (["a.docx", "folder"], b"precious")


SAVE_WATCHED = """
import json, os, sys
from tavix._core import Package
package = Package.new()
directory, path, log, variables = sys.argv[1:]
os.chdir(directory)
os.environ.update(json.loads(variables))
try:
    package.save(path)
except OSError as error:
    print(json.dumps([type(error).__name__, error.errno, error.strerror, error.filename, error.args, str(error)]))
finally:
    with open(log, "a") as calls:
        print("returned", file=calls)
"""


@pytest.fixture(scope="session")
def flushes(tmp_path_factory):
    """The library of support/flushes.c, to preload."""
    library = tmp_path_factory.mktemp("flushes") / "flushes.so"
    source = pathlib.Path(__file__).parent / "support" / "flushes.c"
    subprocess.run(["cc", "-shared", "-fPIC", "-O1", "-Wall", "-Werror", "-o", library, source, "-ldl"], check=True)
    return library


def save_watched(flushes, directory, path, **failures):
    """Saves a new package to `path` from `directory`, in an interpreter that preloads `flushes` with the
    `failures` as its variables. Gives the OSError that it raised, as type name, errno, strerror, filename, args
    and text, or None; and the calls that `flushes` logged, then "returned" once `save` had returned."""
    log = directory.parent / f"{directory.name}.log"
    variables = {"FLUSHES_LOG": str(log)} | {name: str(value) for name, value in failures.items()}
    preloaded = " ".join(filter(None, [os.environ.get("LD_PRELOAD"), str(flushes)]))
    done = subprocess.run(
        [sys.executable, "-P", "-B", "-c", SAVE_WATCHED, str(directory), path, str(log), json.dumps(variables)],
        env={**os.environ, "LD_PRELOAD": preloaded},
        capture_output=True,
        text=True,
        check=True,
    )
    error = json.loads(done.stdout) if done.stdout else None
    return error, log.read_text().splitlines()


@pytest.mark.parametrize("named", ["absolute", "bare"])
def test_save_flushes_the_directory_after_the_rename_and_before_it_returns(flushes, tmp_path, named):
    directory = tmp_path / "saved"
    directory.mkdir()
    path = str(directory / "a.docx") if named == "absolute" else "a.docx"
    error, calls = save_watched(flushes, directory, path)

    assert error is None
    assert len(calls) == 4, calls
    assert calls[0] == "fsync file"
    renamed = re.fullmatch(rf"rename (\S*)/\.tmp[A-Za-z0-9]{{6}} {re.escape(path)}", calls[1])
    assert renamed and os.path.samefile(renamed[1], directory)
    held = directory.stat()
    assert calls[2:] == [f"fsync directory {held.st_dev} {held.st_ino}", "returned"]
    assert (directory / "a.docx").read_bytes() == Package.new().bytes()


@pytest.mark.parametrize(
    "failing, os_code, raised",
    [
        ("FLUSHES_DIRECTORY_ERRNO", errno.EINVAL, None),
        ("FLUSHES_DIRECTORY_ERRNO", errno.EOPNOTSUPP, None),
        ("FLUSHES_DIRECTORY_ERRNO", errno.EIO, "OSError"),
        ("FLUSHES_DIRECTORY_ERRNO", errno.EACCES, "PermissionError"),
        ("FLUSHES_OPEN_DIRECTORY_ERRNO", errno.EACCES, "PermissionError"),
    ],
    ids=["flush EINVAL", "flush EOPNOTSUPP", "flush EIO", "flush EACCES", "open EACCES"],
)
def test_a_failed_directory_flush_leaves_the_new_file_in_place(flushes, tmp_path, failing, os_code, raised):
    """Only a file system that cannot flush a directory at all passes for one that did."""
    directory = tmp_path / "saved"
    directory.mkdir()
    target = directory / "a.docx"
    target.write_bytes(b"precious")
    error, calls = save_watched(flushes, directory, str(target), **{failing: os_code})

    assert calls[0] == "fsync file" and calls[1].startswith("rename ") and calls[-1] == "returned"
    if raised is None:
        assert error is None
    else:
        words = os.strerror(os_code)
        message = f"{words} (os error {os_code})"
        assert error == [raised, os_code, words, str(target), [message], f"[Errno {os_code}] {words}: {str(target)!r}"]
    assert (os.listdir(directory), target.read_bytes()) == (["a.docx"], Package.new().bytes())
