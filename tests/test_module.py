"""The module's frame: what it exports, and how calls cross into it."""

import ctypes
import errno
import importlib.util
import os
import resource
import subprocess
import sys
from pathlib import Path

import pytest

from tavix import _core
from tavix._core import Package, Xml


def test_only_the_entry_point_is_exported():
    symbols = subprocess.run(["nm", "-D", "--defined-only", _core.__file__], capture_output=True, text=True, check=True)
    assert [line.split()[-1] for line in symbols.stdout.splitlines()] == ["PyInit__core"]


def test_a_second_import_shares_the_classes():
    second = importlib.util.module_from_spec(_core.__spec__)
    _core.__spec__.loader.exec_module(second)
    assert second.Xml is Xml
    assert second.__all__ == _core.__all__ and second.__all__ is not _core.__all__


def test_importing_does_no_schema_work(tmp_path):
    """A copy of the module whose embedded data is ruined still imports, and fails at each schema query."""
    module = Path(_core.__file__)
    image = module.read_bytes()
    model = b'{"":"",', b'"full_name":', b'"RelationshipType":', b'"Context":', b'"class_name":', b'"xsd:boolean":'
    for text in (*model, b'targetNamespace="'):
        assert text in image
        image = image.replace(text, b"?" * len(text))
    (tmp_path / module.name).write_bytes(image)
    code = """
import _core
xml = _core.Xml(b"<a/>")
for _ in range(2):
    try:
        _core.element_type(xml, xml.root)
    except _core.InternalError as error:
        print(error)
"""
    result = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, stdout=subprocess.PIPE, text=True, check=True)
    assert [line.startswith("generated schema JSON") for line in result.stdout.splitlines()] == [True, True]


def test_an_internal_error_is_not_caught_as_an_exception():
    assert _core.InternalError.__bases__ == (BaseException,)
    assert "InternalError" not in _core.__all__


EXHAUSTION = """
import ctypes, io, resource, zipfile
from tavix._core import Package

package = Package.new()
xml = package.xml(package.main_part)
body = xml.element_children(xml.root)[0]
xml.insert_xml(body, 0, b"<w:p/>")
fragment = b"<w:p><w:r><w:t>x</w:t></w:r></w:p>" * 200_000  # Its tree needs far more than the room left.
with open("/proc/self/statm") as statm:
    size = int(statm.read().split()[0]) * resource.getpagesize()
limits = resource.getrlimit(resource.RLIMIT_AS)
resource.setrlimit(resource.RLIMIT_AS, (size + (32 << 20), limits[1]))
try:
    xml.insert_xml(body, 1, fragment)
except MemoryError:
    print("MemoryError")
finally:
    resource.setrlimit(resource.RLIMIT_AS, limits)
document = zipfile.ZipFile(io.BytesIO(package.bytes())).read("word/document.xml")
print(xml.revision, len(xml.children(body)), document.count(b"<w:p/>"))
"""


@pytest.mark.skipif(
    hasattr(ctypes.CDLL(None), "__sanitizer_get_current_allocated_bytes"),
    reason="AddressSanitizer ends the process when its allocator runs out of memory",
)
def test_exhausted_memory_is_a_memory_error_that_spares_an_unchanged_tree():
    child = subprocess.run([sys.executable, "-P", "-c", EXHAUSTION], capture_output=True, text=True, check=True)
    assert child.stdout.splitlines() == ["MemoryError", "1 1 1"]


def test_arguments_go_by_position_or_keyword():
    class Zero:
        def __index__(self):
            return 0

    tree = Xml(data=b"<a/>")
    tree.set_attribute(Zero(), "", value="1", local="b")
    assert tree.attribute(local="b", uri="", id=0) == "1"
    assert tree.attribute(0, "", "b\0") is None


@pytest.mark.parametrize(
    "call, kind, word",
    [
        (lambda tree: Xml("<a/>"), TypeError, "'data'"),
        (lambda tree: Xml(bytearray(b"<a/>")), TypeError, "'data'"),
        (lambda tree: Xml(), TypeError, "'data'"),
        (lambda tree: tree.text(0.0), TypeError, "'id'"),
        (lambda tree: tree.text(-1), OverflowError, "'id'"),
        (lambda tree: tree.text(2**64), OverflowError, "'id'"),
        (lambda tree: tree.text(0, id=0), TypeError, "'id'"),
        (lambda tree: tree.text(0, node=0), TypeError, "'node'"),
        (lambda tree: tree.text(0, 0), TypeError, "at most 1"),
        (lambda tree: tree.insert_text(0, "0", b"x"), TypeError, "'index'"),
        (lambda tree: tree.insert_text(0, 0, b"x"), TypeError, "'value'"),
        (lambda tree: tree.insert_text(0, 0, "\ud800"), UnicodeEncodeError, "surrogate"),
        (lambda tree: tree.insert_pi(0, 0, "p", None), TypeError, "'value'"),
        (lambda tree: tree.same_state(None), TypeError, "'other'"),
        (lambda tree: setattr(tree, "root", 1), AttributeError, "root"),
    ],
)
def test_a_bad_argument_is_named_before_any_work(call, kind, word):
    tree = Xml(b"<a/>")
    with pytest.raises(kind, match=word):
        call(tree)
    assert tree.revision == 0


def save_new(path):
    Package.new().save(path)


def save_beyond_the_file_size_limit(path):
    limits = resource.getrlimit(resource.RLIMIT_FSIZE)
    resource.setrlimit(resource.RLIMIT_FSIZE, (100, limits[1]))
    try:
        save_new(path)
    finally:
        resource.setrlimit(resource.RLIMIT_FSIZE, limits)


def in_the_systems_words(number):
    return os.strerror(number), f"{os.strerror(number)} (os error {number})"


@pytest.mark.parametrize(
    "target, save, kind, number, words",
    [
        ("absent/a.docx", save_new, FileNotFoundError, errno.ENOENT, in_the_systems_words(errno.ENOENT)),
        ("", save_new, IsADirectoryError, errno.EISDIR, in_the_systems_words(errno.EISDIR)),
        ("a.docx", save_beyond_the_file_size_limit, OSError, errno.EFBIG, in_the_systems_words(errno.EFBIG)),
        ("a\0.docx", save_new, OSError, errno.EINVAL, ("file name contains a NUL byte",) * 2),
    ],
)
def test_an_operating_system_error_keeps_its_kind_number_words_and_file(tmp_path, target, save, kind, number, words):
    path = str(tmp_path / target)
    with pytest.raises(OSError) as caught:
        save(path)
    error, (description, message) = caught.value, words
    assert type(error) is kind
    assert (error.errno, error.strerror, error.filename, error.args) == (number, description, path, (message,))
    assert str(error) == f"[Errno {number}] {description}: {path!r}"  # As Python's own open would put it.
