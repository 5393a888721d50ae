"""Listing the stories of a package."""

import collections

from lxml import etree
from support import corpus, refused
from support.markup import W, local_name, w
from support.packages import MAIN, relationship_type, strict_type
from support.parts import relate, reopened_without

from tavix._core import Package, package_stories


def stories(package):
    """Each story as (part, local name of its element, its `w:id`)."""
    return [
        (part.uri, part.xml.qname(node)[1], part.xml.attribute(node, W, "id"))
        for part, node in package_stories(package)
    ]


def test_stories_come_breadth_first_and_each_once():
    package = Package.new()
    glossary = relate(package, "glossaryDocument", "/word/glossary/document.xml", "<w:glossaryDocument/>").uri
    relate(package, "footer", "/word/glossary/footer.xml", "<w:ftr/>", source=glossary)
    notes = """<w:footnotes><w:footnote w:id="-1" w:type="separator"/>
        <w:footnote w:id="2"><w:footnote w:id="3"/></w:footnote>
        <w14:footnote w:id="4"/><w:endnote w:id="5"/><w:footnote w:id="1"/></w:footnotes>"""
    relate(package, "footnotes", "/word/notes.xml", notes)
    relate(package, "header", "/word/header.xml", "<w:hdr/>")
    package.add_relationship(MAIN, relationship_type("header"), "HEADER.xml")
    package.add_relationship("/word/header.xml", "urn:cycle", MAIN)
    relate(package, "endnotes", "/word/endnotes.xml", '<w:endnotes><w:endnote w:id="7"/></w:endnotes>')
    relate(package, strict_type("comments"), "/word/comments.xml", '<w:comments><w:comment w:id="0"/></w:comments>')
    relate(package, "styles", "/word/styles.xml", b"not XML, and never read")
    package.add_part(
        "/word/orphan.xml", package.content_type("/word/header.xml"), package.read_part("/word/header.xml")
    )

    assert stories(package) == [
        (MAIN, "document", None),
        ("/word/notes.xml", "footnote", "-1"),
        ("/word/notes.xml", "footnote", "2"),
        ("/word/notes.xml", "footnote", "1"),
        ("/word/header.xml", "hdr", None),
        ("/word/endnotes.xml", "endnote", "7"),
        ("/word/comments.xml", "comment", "0"),
        ("/word/glossary/footer.xml", "ftr", None),
    ]


def test_a_part_in_an_unexpected_place_is_told_by_its_content_type():
    package = Package.new()
    relate(package, "header", "/header.xml", "<w:hdr/>", source="/")
    relate(package, "header", "/other.xml", "<w:hdr/>", "application/xml", source="/")
    assert stories(package) == [(MAIN, "document", None), ("/header.xml", "hdr", None)]


def test_a_missing_story_is_refused_and_a_missing_image_is_not():
    package = Package.new()
    relate(package, "image", "/word/a.png", b"", "image/png")
    relate(package, "header", "/word/header.xml", "<w:hdr/>")
    assert len(stories(reopened_without(package, "/word/a.png"))) == 2
    with refused(ValueError, f"Cannot read story target /word/header.xml from {MAIN}"):
        package_stories(reopened_without(package, "/word/header.xml"))

    package.add_relationship(MAIN, relationship_type("footer"), "urn:footer", "External")
    with refused(ValueError, f"Cannot read story target urn:footer from {MAIN}"):
        package_stories(package)


@corpus.needs_corpus
def test_real_documents_have_the_stories_that_lxml_finds_in_their_parts():
    children = {w(f"{local}s"): w(local) for local in ("footnote", "endnote", "comment")}
    for path in corpus.packages("documents"):
        expected = {}
        for name, data in corpus.xml_parts(path).items():
            root = etree.fromstring(data) if name.startswith("word/") else etree.Element("other")
            if local_name(root) in ("document", "hdr", "ftr"):
                expected["/" + name] = 1
            elif root.tag in children:
                expected["/" + name] = len(root.findall(children[root.tag]))
        found = collections.Counter(part.uri for part, _ in package_stories(Package(path.read_bytes())))
        assert found == collections.Counter(expected), path.name
