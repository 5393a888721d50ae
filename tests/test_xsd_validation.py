"""Validation against the bundled XSD files: what libxml2 is shown, what comes back, and the files it compiles from."""

import ctypes
import errno
import functools
import os
import pathlib
from concurrent.futures import ThreadPoolExecutor

import pytest
from lxml import etree
from support.analysis import Analysis, document
from support.markup import W, clark, element_at, markup

import tavix
from tavix._core import Xml

NOT_EXPECTED, BAD_VALUE, NO_SUCH_ATTRIBUTE = "xsd-1871", "xsd-1824", "xsd-1866"


def complaints(report):
    return [(issue["rule_id"], issue["node"]) for issue in report.of("xsd")]


def in_new_thread(work):
    """Each thread compiles the schemas for itself."""
    with ThreadPoolExecutor(1) as pool:
        return pool.submit(work).result()


def test_errors_name_the_nodes_of_the_tree_however_it_was_edited_and_projected():
    skipped = (
        "<x:a><x:b/></x:a><!-- note --><mc:AlternateContent>"
        "<mc:Choice Requires='x'><w:p/></mc:Choice></mc:AlternateContent>"
    )
    xml = Analysis(document(f"{skipped}<w:p><w:r/><w:pPr/></w:p>", "xmlns:x='urn:x' mc:Ignorable='x'")).xml
    (added,) = xml.insert_xml(element_at(xml, "w:body"), 0, markup("<w:p odd=''/>"))
    assert complaints(Analysis(xml)) == [(NO_SUCH_ATTRIBUTE, added), (NOT_EXPECTED, element_at(xml, "w:pPr"))]


@pytest.mark.parametrize(("target", "expected"), [("Office2010", []), ("Office2007", [(NO_SUCH_ATTRIBUTE, 2)])])
def test_an_extension_attribute_is_left_out_if_the_target_knows_it(target, expected):
    report = Analysis(document("<w:p w14:paraId='00000001' mc:MustUnderstand='w'/>"), target)
    gaps = [] if expected else [f"xsd:extension-attribute:{clark('w14:paraId')}"]
    assert (complaints(report), report.gaps("xsd:")) == (expected, gaps)


def test_extension_elements_are_validated_by_themselves_from_the_last_to_the_first():
    extensions = "<w14:docId w14:val='xyz'/><w14:ligatures/><plain/><w14:defaultImageDpi w14:val='1' odd=''/>"
    report = Analysis(f"<w:settings>{extensions}</w:settings>")
    assert complaints(report) == [(NO_SUCH_ATTRIBUTE, 4), (BAD_VALUE, 1)]
    assert report.coverage["xsd_roots_checked"] == 3
    assert report.gaps("xsd:no-root") == [
        f"xsd:no-root-declaration:{name}" for name in (clark("w14:ligatures"), "{}plain")
    ]
    placed = [clark("w14:defaultImageDpi"), clark("w14:docId"), clark("w14:ligatures"), "{}plain"]
    assert report.gaps("xsd:extension") == [f"xsd:extension-placement:{name}" for name in placed]


def test_a_content_error_beside_an_omission_is_only_a_gap():
    report = Analysis(
        document("<w:p odd=''><w14:conflictIns/><w:r/><w:pPr/></w:p><w:tbl><w14:conflictIns/></w:tbl><w:tbl/>")
    )
    assert report.gaps("xsd:projected") == ["xsd:projected-content-model:5", "xsd:projected-content-model:6"]
    assert complaints(report) == [(NO_SUCH_ATTRIBUTE, 2), (NOT_EXPECTED, 8)]


@functools.cache
def published_schemas():
    """The XSD files that the build embeds, compiled by lxml."""
    files = sorted((pathlib.Path(tavix.__file__).parents[1] / "data" / "xsd").iterdir())
    imports = "".join(
        f"<import namespace='{etree.parse(file).getroot().get('targetNamespace')}' "
        f"schemaLocation='{file.resolve().as_uri()}'/>"
        for file in files
    )
    return etree.XMLSchema(etree.fromstring(f"<schema xmlns='http://www.w3.org/2001/XMLSchema'>{imports}</schema>"))


def test_libxml2_judges_the_tree_as_it_would_judge_its_text():
    """Texts that a comment or an instruction divides, values that repeat, prefixes bound anew and a default
    namespace: lxml finds the same complaints on the same elements when it reads the text of the tree."""
    body = "\n".join(
        [
            "",
            "<w:p>",
            "<w:pPr>",
            "<w:jc w:val='nonsense'/>",
            "</w:pPr>",
            "<w:r>",
            "<w:rPr>a<!--c-->b<?pi x?>c&#13;&amp;</w:rPr>",
            "</w:r>",
            "</w:p>",
            "<w:p>",
            "<w:pPr>",
            "<w:jc w:val='nonsense' odd='nonsense'/>",
            "</w:pPr>",
            "</w:p>",
            f"<w:p xmlns:ww='{W}'>",
            "<ww:pPr>",
            "<ww:jc ww:val='left&#9;'/>",
            "</ww:pPr>",
            "</w:p>",
            f"<p xmlns='{W}'>",
            "<pPr>",
            "<jc w:val=''/>",
            "</pPr>",
            "<r>",
            "<t xml:space='bogus'>x</t>",
            "</r>",
            "</p>",
            "",
        ]
    )
    data = markup(document(body))
    xml = Xml(data)
    ours = [(issue["node"], issue["rule_id"], issue["actual"]) for issue in Analysis(xml).of("xsd")]
    peer = etree.fromstring(data)
    assert not published_schemas().validate(peer)
    ids = dict(zip(peer.iter(etree.Element), xml.element_ids(), strict=True))
    by_line = {element.sourceline: ids[element] for element in ids if element.sourceline > 1}
    errors = published_schemas().error_log
    theirs = [(by_line[error.line], f"xsd-{error.type}", error.message.strip()) for error in errors]
    assert ours == theirs


@pytest.mark.parametrize(
    ("body", "misplaced", "hint"),
    [
        ("<w:p><w:r/><w:pPr/></w:p>", "w:pPr", ""),
        ("<w:p><w:r><w:t/><w:rPr/></w:r></w:p>", "w:rPr", ""),
        ("<w:p/>" * 40 + "<w:r/>", "w:r", f" Expected is ( {clark('w:sectPr')} )."),
    ],
    ids=["paragraph", "run", "body"],
)
def test_a_misplaced_child_is_worded_as_for_the_published_schemas(body, misplaced, hint):
    """The messages are those that lxml gives for schemas whose loops are left as they are."""
    (issue,) = Analysis(document(body)).of("xsd")
    assert issue["actual"] == f"Element '{clark(misplaced)}': This element is not expected.{hint}"


def test_a_tree_without_a_root_declaration_is_not_validated():
    report = Analysis("<w:p odd=''><w14:docId/></w:p>")
    assert (report.of("xsd"), report.gaps("xsd:")) == ([], [f"xsd:no-root-declaration:{clark('w:p')}"])
    assert report.coverage["xsd_roots_checked"] == 0


def test_a_message_cut_inside_a_character_is_still_text():
    messages = [
        Analysis(document(f"<w:p {'x' * shift}{'€' * 15_000}=''/>")).of("xsd")[0]["actual"] for shift in range(3)
    ]
    assert sorted(message[-1] for message in messages) == ["€", "\ufffd", "\ufffd"]


def test_the_deepest_tree_is_validated():
    report = Analysis(document("<w:customXml w:element='e'>" * 253 + "<w:p odd=''/>" + "</w:customXml>" * 253))
    assert complaints(report) == [(NO_SUCH_ATTRIBUTE, 255)]


SERIALIZED_LIMIT, ATTRIBUTE_LIMIT = 32 * 1024 * 1024, 1024 * 1024


def written_at(length):
    """A document whose text, as written back, is `length` bytes long: each ">" of its text takes four."""
    head, tail = f'<w:document xmlns:w="{W}"><w:body><w:p><w:r><w:t>', "</w:t></w:r></w:p></w:body></w:document>"
    escaped, plain = divmod(length - len(head) - len(tail), 4)
    return (head + ">" * escaped + "a" * plain + tail).encode()


def quoted_value(escaped_length, name="w:rsidR"):
    """A paragraph with an attribute of that many bytes once written between double quotes, "&quot;" and "x"."""
    quotes, letters = divmod(escaped_length, 6)
    value = '"' * quotes + "x" * letters
    return document(f"<w:p {name}='{value}'/>")


@pytest.mark.parametrize(
    ("data", "target", "refusal"),
    [
        (written_at(SERIALIZED_LIMIT), "Microsoft365", None),
        (written_at(SERIALIZED_LIMIT + 1), "Microsoft365", "XML exceeds the 32 MiB serialized limit"),
        (markup(quoted_value(ATTRIBUTE_LIMIT)), "Microsoft365", None),
        (markup(quoted_value(ATTRIBUTE_LIMIT + 1)), "Microsoft365", "XML attribute exceeds the 1 MiB limit"),
        *[
            (markup(quoted_value(ATTRIBUTE_LIMIT + 1, "w14:paraId")), target, refusal)
            for target, refusal in [("Microsoft365", None), ("Office2007", "XML attribute exceeds the 1 MiB limit")]
        ],
    ],
    ids=["text at the limit", "text past it", "value at the limit", "value past it", "value left out", "value kept"],
)
def test_what_is_validated_is_held_to_the_limits_of_its_text(data, target, refusal):
    """What libxml2 judges stays what could be written and read back: a tree is refused where that text would
    be, even though the tree no longer goes through it, and for what the judged tree holds, not the whole tree."""
    xml = Xml(data)
    if refusal is None:
        assert Analysis(xml, target).coverage["xsd_roots_checked"] == 1
    else:
        with pytest.raises(ValueError, match=f"^{refusal}$"):
            Analysis(xml, target)


@pytest.mark.parametrize("name", ["plain", "a#b", "a?b", "a%41 é:", os.fsdecode(b"\xff")], ids=ascii)
def test_the_schemas_compile_in_any_temporary_directory_and_leave_it_empty(name, tmp_path, monkeypatch, capfd):
    (tmp_path / name).mkdir()
    monkeypatch.chdir(tmp_path)
    monkeypatch.setenv("TMPDIR", name)
    assert complaints(in_new_thread(lambda: Analysis(document("<w:p/><w:tbl/>")))) == [(NOT_EXPECTED, 3)]
    assert (list(tmp_path.rglob("*")), capfd.readouterr().err) == ([tmp_path / name], "")


def test_a_thread_needs_files_until_it_has_compiled_them_once(tmp_path, monkeypatch):
    directory = tmp_path / "tmp"
    monkeypatch.setenv("TMPDIR", str(directory))

    def work():
        with pytest.raises(FileNotFoundError) as caught:
            Analysis(document(""))
        error, words = caught.value, os.strerror(errno.ENOENT)
        assert (error.errno, error.strerror, error.filename) == (errno.ENOENT, words, None)
        assert (error.args, str(error)) == ((f"{words} (os error 2)",), f"[Errno 2] {words}")
        directory.mkdir()
        Analysis(document(""))
        directory.rmdir()
        return Analysis(document("")).coverage["xsd_roots_checked"]

    assert in_new_thread(work) == 1


def test_an_import_that_was_not_loaded_fails_the_compilation(tmp_path, monkeypatch):
    """libxml2 itself only warns. Its hook for loading files makes it miss one that no other file depends on."""
    libxml2 = ctypes.CDLL("libxml2.so.2")
    Loader = ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_void_p)
    libxml2.xmlGetExternalEntityLoader.restype = Loader
    load = libxml2.xmlGetExternalEntityLoader()
    forgetful = Loader(lambda url, id, context: None if url.endswith(b"w16cid.xsd") else load(url, id, context))
    monkeypatch.setenv("TMPDIR", str(tmp_path))
    libxml2.xmlSetExternalEntityLoader(forgetful)
    try:
        with pytest.raises(ValueError, match=r"(?s)^Bundled XSD compilation failed: .*w16cid\.xsd"):
            in_new_thread(lambda: Analysis(document("")))
    finally:
        libxml2.xmlSetExternalEntityLoader(load)
    assert list(tmp_path.iterdir()) == []
