"""Finding and creating the parts that hang off the main document."""

import io

import docx
import pytest
from support import refused
from support.markup import PREFIXES, W
from support.packages import MAIN, relationship_type, signed, strict_type, unzipped, word_type, zipped
from support.parts import relate, reopened_without
from support.validation import package_issues

from tavix._core import Package, add_declared_part, declared_part

COMMENTS = "WordprocessingCommentsPart"
W15 = PREFIXES["w15"]


@pytest.mark.parametrize(
    ("name", "stem", "relationship", "content"),
    [
        (COMMENTS, "comments", relationship_type("comments"), f'<w:comments xmlns:w="{W}"/>'),
        # The catalogue gives only the local name of this root.
        ("StyleDefinitionsPart", "styles", relationship_type("styles"), f'<w:styles xmlns:w="{W}"/>'),
        (
            "WordprocessingCommentsExPart",
            "commentsExtended",
            "http://schemas.microsoft.com/office/2011/relationships/commentsExtended",
            f'<w15:commentsEx xmlns:w15="{W15}"/>',
        ),
    ],
)
def test_a_part_is_created_once_and_only_on_request(name, stem, relationship, content):
    package = Package.new()
    before = package.bytes()
    assert declared_part(package, name) is None
    assert package.bytes() == before

    uri = f"/word/{stem}.xml"
    part = declared_part(package, name, create=True)
    assert (part.uri, part.content_type, part.read_bytes()) == (uri, word_type(stem), content.encode())
    assert declared_part(package, name, create=True).uri == uri

    reopened = Package(package.bytes())
    assert declared_part(reopened, name).uri == uri
    expected = {"id": "rId1", "type": relationship, "target": uri, "target_mode": "Internal"}
    assert reopened.relationships(MAIN) == [expected]
    assert package_issues(reopened) == []
    assert docx.Document(io.BytesIO(package.bytes())).part.related_parts["rId1"].partname == uri


def test_new_parts_are_numbered_past_names_taken_in_any_case():
    package = Package.new()
    package.add_part("/word/Header1.xml", "text/plain", b"")
    uris = [add_declared_part(package, "HeaderPart").uri for _ in range(3)]
    assert uris == ["/word/header.xml", "/word/header2.xml", "/word/header3.xml"]
    with refused(ValueError, "Ambiguous HeaderPart relationship"):
        declared_part(package, "HeaderPart")


def test_a_new_part_stands_beside_the_main_part():
    entries = unzipped(Package.new().bytes()).items()
    moved = {name.removeprefix("word/"): content.replace(b"word/document", b"document") for name, content in entries}
    assert declared_part(Package(zipped(moved)), "FootnotesPart", True).uri == "/footnotes.xml"


def test_a_strict_relationship_declares_no_part():
    package = Package.new()
    relate(package, strict_type("comments"), "/word/comments.xml", "<w:comments/>")
    assert declared_part(package, COMMENTS) is None


@pytest.mark.parametrize(
    ("name", "kind", "message"),
    [
        ("wordprocessingCommentsPart", ValueError, "Unknown declared part {}"),
        ("", ValueError, "Unknown declared part {}"),
        # No root at all, one that no type declares, and one that two namespaces declare.
        ("ImagePart", NotImplementedError, "No unambiguous XML root descriptor for {}"),
        ("CoreFilePropertiesPart", NotImplementedError, "No unambiguous XML root descriptor for {}"),
        ("RibbonExtensibilityPart", NotImplementedError, "No unambiguous XML root descriptor for {}"),
    ],
)
def test_types_that_cannot_be_created(name, kind, message):
    package = Package.new()
    before = package.bytes()
    with refused(kind, message.format(name)):
        declared_part(package, name, create=True)
    with refused(kind, message.format(name)):
        add_declared_part(package, name)
    assert package.bytes() == before


def test_a_type_without_a_root_is_refused_only_once_there_is_a_part():
    package = Package.new()
    assert declared_part(package, "ImagePart") is None
    relate(package, "image", "/word/a.png", b"", "image/png")
    with refused(NotImplementedError, "No unambiguous XML root descriptor for ImagePart"):
        declared_part(package, "ImagePart")


@pytest.mark.parametrize(
    ("content", "content_type"),
    [("<w:document/>", None), ("<w14:comments/>", None), ("<w:comments/>", "application/xml")],
)
def test_a_part_of_another_structure_is_refused(content, content_type):
    package = Package.new()
    relate(package, "comments", "/word/comments.xml", content, content_type)
    with refused(ValueError, f"Unexpected {COMMENTS} part structure"):
        declared_part(package, COMMENTS, create=True)


def test_a_relationship_that_leads_to_no_part_is_refused_rather_than_doubled():
    external = Package.new()
    external.add_relationship(MAIN, relationship_type("comments"), "urn:comments", "External")
    with refused(ValueError, f"{COMMENTS} must be an internal part"):
        declared_part(external, COMMENTS, create=True)

    package = Package.new()
    dangling = reopened_without(package, add_declared_part(package, COMMENTS).uri)
    with refused(KeyError, "No such OPC part: /word/comments.xml"):
        declared_part(dangling, COMMENTS, create=True)


def test_a_signed_package_gives_its_parts_and_gets_none():
    package = Package.new()
    add_declared_part(package, COMMENTS)
    package = signed(package)
    assert declared_part(package, COMMENTS, create=True).uri == "/word/comments.xml"
    with refused(ValueError, "Signed packages are read-only; only unchanged pass-through saving is supported"):
        declared_part(package, "FootnotesPart", create=True)
