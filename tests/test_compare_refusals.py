"""What a comparison cannot express, it refuses."""

import pytest
from support import refused
from support.markup import markup
from support.packages import CORE_RELATIONSHIP, MAIN, override, package_of, relationship, relationships, signed_package
from support.redlines import form_field, table
from support.tracked import blocks
from support.word import instruction

from tavix._core import compare

DEPENDENCIES = "Changed content or formatting dependencies are unsupported"
ROOT = "Changed document-root attributes or non-Transitional vocabulary are unsupported"
BLOCKS = "Changed opaque body content or section properties are unsupported"
BESIDE_TABLE = "Paragraph changes beside tables need a neighbouring paragraph"
OPAQUE = "Changed paragraphs with drawings or other opaque content are unsupported"
MARK = "Paragraph-mark and section property differences are unsupported"
FIELDS = "Changed fields are unsupported"
PARAGRAPH_COUNT = "Comparison produced an unexpected paragraph count"

TABLE = table("t¶")
PICTURE = "«<w:r><w:drawing/></w:r>»"
SECTION = "«<w:pPr><w:sectPr/></w:pPr>»"


def styles(text):
    return {"styles": f"<w:styles>{text}</w:styles>"}


def custom(text):
    return {"extra": {"custom.xml": text}}


def image(data=b"1", id="picture", target="a.png"):
    return {"extra": {"word/a.png": data}, "related": [relationship(id, "image", target)]}


def named_like_relationships(data, name="word/data.rels", content_type="application/octet-stream"):
    """A part that holds no relationships, though its name ends as theirs do."""
    return {"extra": {name: data}, "types": [override(f"/{name}", content_type)]}


def document_properties(text, id):
    records = relationships(
        relationship(id, "officeDocument", MAIN), relationship("core", CORE_RELATIONSHIP, f"{text}.xml")
    )
    content_type = override(f"/{text}.xml", "application/vnd.openxmlformats-package.core-properties+xml")
    return {"extra": {"_rels/.rels": records, f"{text}.xml": f"<{text}/>"}, "types": [content_type]}


@pytest.mark.parametrize(
    "original, revised",
    [
        ({}, styles("")),
        (styles("<w:style/>"), styles('<w:style w:rsidR="00A1"/>')),
        (styles("<w:style/>"), styles("<w:style/><!-- -->")),
        (styles("<w:style/>"), styles('<w:style xmlns:unused="urn:x"/>')),
        (styles("<w:style> </w:style>"), styles("<w:style/>")),
        (styles("<w:rsids/>"), styles("")),
        (
            {"styles": '<w:styles xml:space="preserve"> <w:style/></w:styles>'},
            {"styles": '<w:styles xml:space="preserve"><w:style/></w:styles>'},
        ),
        ({"settings": "<w:settings><w:zoom/></w:settings>"}, {"settings": "<w:settings/>"}),
        (custom("<a> <b/></a>"), custom("<a><b/></a>")),
        (custom("<a><b/><c/></a>"), custom("<a><b><c/></b></a>")),
        (image(), image(data=b"2")),
        (image(), image(id="other")),
        (named_like_relationships(b"1"), named_like_relationships(b"2")),
        (
            named_like_relationships(b"<a/>", "DATA.RELS", "application/xml"),
            named_like_relationships(b"<b/>", "DATA.RELS", "application/xml"),
        ),
    ],
)
def test_other_parts_must_be_equivalent(original, revised):
    with refused(NotImplementedError, DEPENDENCIES):
        compare(package_of(**original), package_of(**revised), "A")


@pytest.mark.parametrize(
    "original, revised",
    [
        (styles('<w:style w:type="a" w:default="1"/>'), styles('\n <w:style w:default="1" w:type="a"/>\n')),
        (custom('<p:a xmlns:p="urn:x" xmlns:q="urn:x"/>'), custom('<q:a xmlns:q="urn:x" xmlns:p="urn:x"/>')),
        ({"settings": "<w:settings><w:rsids><w:rsid/></w:rsids></w:settings>"}, {"settings": "<w:settings/>"}),
        (image(), image(target="/WORD/a.png")),
        (document_properties("one", "rId1"), document_properties("two", "rId2")),
    ],
)
def test_what_other_parts_may_differ_in(original, revised):
    package = package_of(**original)
    assert compare(package, package_of(**revised), "A").bytes() == package.bytes()


@pytest.mark.parametrize(
    "main, kind, message",
    [
        ("<w:other><w:ins/></w:other>", NotImplementedError, "Resolve existing revisions before comparing documents"),
        ('<document xmlns="http://purl.oclc.org/ooxml/wordprocessingml/main"/>', NotImplementedError, ROOT),
        ('<w:document mc:Ignorable="w14"/>', NotImplementedError, ROOT),
        ("<w:document><w:background/></w:document>", ValueError, "Expected a document body"),
        (
            "<w:document><w:background/><w:body/></w:document>",
            NotImplementedError,
            "Extra document-root content is unsupported",
        ),
        ('<w:document><w:body a="1"/></w:document>', NotImplementedError, "Changed body attributes are unsupported"),
    ],
)
def test_only_the_content_of_the_body_may_differ(main, kind, message):
    plain, other = package_of(), package_of(extra={MAIN[1:]: markup(main)})
    for pair in ((plain, other), (other, plain)):
        with refused(kind, message):
            compare(*pair, "A")


@pytest.mark.parametrize(
    "one, other, message",
    [
        ("a¶«<w:sectPr/>»", "a¶«<w:sectPr><w:titlePg/></w:sectPr>»", BLOCKS),
        ("a¶", f"{TABLE}a¶", BLOCKS),
        (
            TABLE,
            TABLE.replace("<w:tblPr/>", "<w:tblPr><w:jc/></w:tblPr>"),
            "Changed table structure or row count is unsupported",
        ),
        (TABLE, TABLE.replace("</w:tr>", "</w:tr><w:tr/>"), "Changed table structure or row count is unsupported"),
        (TABLE, table("t¶", "u¶"), "Changed table row structure is unsupported"),
        (TABLE, TABLE.replace("<w:tr>", "<w:tr><w:trPr/>"), "Changed table row structure is unsupported"),
        (
            TABLE,
            TABLE.replace("<w:tr>", "<w:tr><w:tblPrEx/>"),
            "Tables with content other than rows and cells are unsupported",
        ),
        (
            TABLE,
            TABLE.replace("<w:tcPr/>", "<w:tcPr><w:noWrap/></w:tcPr>"),
            "Changed table cell properties are unsupported",
        ),
        (TABLE, f"a¶{TABLE}", BESIDE_TABLE),
        (TABLE, f"{TABLE}a¶", BESIDE_TABLE),
        (TABLE, "a¶" + table("u¶"), BESIDE_TABLE),
        ("", "¶", BESIDE_TABLE),
        (f"cat {PICTURE}¶", f"dog {PICTURE}¶", OPAQUE),
        ("cat¶", f"cat {PICTURE}¶", OPAQUE),
        ("a¶", '«<w:p custom="1"><w:r><w:t>a</w:t></w:r></w:p>»', "Changed paragraph attributes are unsupported"),
        ("a¶", '«<w:r rsidR="1"><w:t>a</w:t></w:r>»¶', "Changed attributes on retained runs are unsupported"),
        ("a¶", "«<w:pPr><w:rPr><w:b/></w:rPr></w:pPr>»a¶", MARK),
        ("a¶", f"{SECTION}a¶", MARK),
        ("a b¶", "a {REF|b}¶", FIELDS),
        ("{REF|a} b¶", "a {REF|b}¶", FIELDS),
        ("{TOC|a¶b}c¶", "{TOC|a¶bc}¶", FIELDS),
        ("{TOC|a¶b}¶¶", "{TOC|a¶b¶}¶", FIELDS),
        ("{TOC|¶a}¶", "{INDEX|¶a}¶", FIELDS),
        (f"{{IF¶«{instruction('1 = 1')}»¶|a}}¶", f"{{IF¶«{instruction('1 = 2')}»¶|a}}¶", FIELDS),
        (f"{{IF¶x¶«{instruction('1 = 1')}»¶y|a}}¶", "{IF¶x¶y|a}¶", FIELDS),
        ("a z¶", f"a {form_field('<w:textInput/>', 'b')} z¶", FIELDS),
        (form_field("<w:checkBox/>") + "¶", form_field("<w:checkBox><w:checked/></w:checkBox>") + "¶", FIELDS),
        ("a z¶", "a «<w:r><w:tab><!-- --></w:tab></w:r>»b z¶", "Revision text contains nested XML"),
        (
            "a¶",
            '«<w:hyperlink w:anchor="x" w:tgtFrame="y"/>»b¶',
            "Hyperlinks with target frames or document locations are unsupported",
        ),
    ],
)
def test_differences_refused_either_way_round(one, other, message):
    one, other = package_of(blocks(one)), package_of(blocks(other))
    for pair in ((one, other), (other, one)):
        with refused(NotImplementedError, message):
            compare(*pair, "A")


@pytest.mark.parametrize(
    "original, revised, kind, message",
    [
        ("z¶", f"{SECTION}a¶z¶", NotImplementedError, MARK),
        ("{REF|a b}¶", "a¶b¶", NotImplementedError, FIELDS),
        ("a¶", "a\nb¶", ValueError, PARAGRAPH_COUNT),
        ("a\nb¶", "a¶b¶", ValueError, PARAGRAPH_COUNT),
        ("a\nb¶c¶", "a¶b\nc¶", ValueError, PARAGRAPH_COUNT),
        ("a¶", '«<w:hyperlink r:id="absent" w:tgtFrame="y"/>»b¶', ValueError, "Hyperlink relationship is missing"),
        ("«<w:hyperlink/>»a¶", "b¶", ValueError, "Hyperlink has no target"),
    ],
)
def test_other_refusals(original, revised, kind, message):
    with refused(kind, message):
        compare(package_of(blocks(original)), package_of(blocks(revised)), "A")


def test_a_signed_package_is_refused():
    signed = signed_package()
    with refused(ValueError, "Signed packages are read-only"):
        compare(signed, signed, "A")


def test_author_and_date_are_checked_even_without_changes_but_after_the_plan():
    package = package_of(blocks("a¶"))
    with refused(ValueError, "A nonempty author is required"):
        compare(package, package, "")
    with refused(ValueError, "date requires a timezone-aware datetime"):
        compare(package, package, "A", "2026-01-02T03:04:05")
    with refused(NotImplementedError, BLOCKS):
        compare(package, package_of(blocks(TABLE)), "")
