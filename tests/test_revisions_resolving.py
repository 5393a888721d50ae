"""Listing, describing, accepting and rejecting tracked changes."""

import pytest
from lxml import etree
from support import corpus, libreoffice, refused, word
from support.markup import NAMESPACES, W, element_at, names_under, w
from support.packages import main_story, package_of
from support.reading import stray_code
from support.tracked import blocks, outline, story

from tavix._core import (
    NativeStory,
    Package,
    Xml,
    revision_apply,
    revision_ids,
    revision_info,
    revision_properties,
    revisions_apply,
)

STALE = "XML node or document is no longer live"
NOT_INLINE = "Only inline insertion/deletion wrappers directly in paragraphs are supported"
FINAL = "Final paragraph marks and paragraph/table boundaries are unsupported"
NESTED = "Nested or conflicting property revision history is unsupported"
ONE_SNAPSHOT = "Property change requires exactly one previous-properties snapshot"
DISCARDS = "Paragraph edits cannot discard existing property/boundary revisions"

# Word leaves a switch added after a field was tracked outside the changes that track the field.
SWITCH = '«<w:r><w:instrText xml:space="preserve"> \\* MERGEFORMAT </w:instrText></w:r>»'
DELETED_FIELD = f"Before[-{{NOTEREF]{SWITCH}[-|1}}]After¶"
INSERTED_FIELD = f"Before[+{{NOTEREF]{SWITCH}[+|1}}]After¶"
KEPT_FIELD = "Before{NOTEREF \\* MERGEFORMAT |1}After¶"

RUN_CHANGE = "<w:rPr><w:b/><w:rPrChange><w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr>"
PARAGRAPH_CHANGE = "<w:pPrChange><w:pPr><w:jc/></w:pPr></w:pPrChange>"


def table(content, row_properties=""):
    return f"<w:tbl><w:tr>{row_properties}<w:tc>{blocks(content)}</w:tc></w:tr></w:tbl>"


def test_revisions_are_listed_in_document_order_but_not_those_inside_another():
    body = story(
        f"[+«<w:r>{RUN_CHANGE}</w:r>»]«<w:moveFrom/><w14:conflictIns/><w14:ins/>»-¶"
        f"«{table('[-x]¶')}<w:sectPr><w:sectPrChange/></w:sectPr>»"
    )
    names = [body.xml.qname(node)[1] for node in revision_ids(body)]
    assert names == ["del", "ins", "moveFrom", "conflictIns", "del", "sectPrChange"]
    assert len(revision_ids(NativeStory(body.xml, element_at(body.xml, "w:tc"), "original"))) == 1


TRACKED = (
    "ins del moveFrom moveTo delText delInstrText cellIns cellDel cellMerge rPrChange pPrChange tcPrChange trPrChange "
    "tblPrChange tblPrExChange tblGridChange sectPrChange numberingChange moveFromRangeStart moveFromRangeEnd "
    "moveToRangeStart moveToRangeEnd customXmlInsRangeStart customXmlInsRangeEnd customXmlDelRangeStart "
    "customXmlDelRangeEnd customXmlMoveFromRangeStart customXmlMoveFromRangeEnd customXmlMoveToRangeStart "
    "customXmlMoveToRangeEnd"
).split()
TRACKED_W14 = (
    "conflictIns conflictDel customXmlConflictInsRangeStart customXmlConflictInsRangeEnd "
    "customXmlConflictDelRangeStart customXmlConflictDelRangeEnd"
).split()


def test_every_kind_of_tracked_change_is_listed_and_no_other_element():
    near_misses = ["insx", "Ins", "de", "moveFromRangeStar", "customXmlMoveToRangeEndx", "conflictIns", "p", "i" * 40]
    markup = (
        "".join(f"<w:{name}/><w:{name}x/>" for name in TRACKED)
        + "".join(f"<w14:{name}/><w14:{name[:-1]}/>" for name in TRACKED_W14)
        + "".join(f"<w:{name}/>" for name in near_misses)
        + "<w14:ins/><w14:moveFrom/>"
    )
    body = story(f"«{markup}»¶")
    assert [body.xml.qname(node) for node in revision_ids(body)] == [(W, name) for name in TRACKED] + [
        (NAMESPACES["w14"], name) for name in TRACKED_W14
    ]


@pytest.mark.parametrize(
    ("notation", "expected"),
    [
        ("[+(« »é«<w:r><w:tab/><w:br/></w:r><!--c-->»{PAGE|1}]¶", ("é\t\v1", False)),
        ("[-old]¶", ("old", False)),
        ("last-¶", ("\n", True)),
        ("«<w:rPrChange/>»¶", ("", False)),
    ],
)
def test_a_revision_tells_its_text(notation, expected):
    body = story(notation)
    assert revision_info(body.xml, *revision_ids(body)) == expected


@pytest.mark.parametrize("one_by_one", [False, True])
@pytest.mark.parametrize(
    ("notation", "accepted", "rejected"),
    [
        ("a[+b]c[-d][+(e)][-f]¶[+g]¶", "abc(e)¶g¶", "acdf¶¶"),
        ("[-{PAGE|(1)}]x[+]¶", "x¶", "{PAGE|(1)}x¶"),
        ("a-¶b[+c]-¶[-d]e¶f-¶g¶", "abce¶fg¶", "a¶b¶de¶f¶g¶"),
        ("a+¶b-¶c+¶+¶d¶", "a¶bc¶¶d¶", "ab¶cd¶"),
        (f"«{table('a-¶[+b]¶')}»[-c]¶", "ab¶¶", "a¶¶c¶"),
    ],
)
def test_accepting_and_rejecting(notation, accepted, rejected, one_by_one):
    for accept, expected in (True, accepted), (False, rejected):
        body = story(notation)
        listed = revision_ids(body)
        if one_by_one:
            for node in reversed(listed):
                revision_apply(body.xml, node, accept)
        else:
            assert revisions_apply(body, accept) == len(listed)
        assert outline(body) == expected
        assert body.xml.revision == (len(listed) if one_by_one else 1)


def document(notation):
    return package_of(blocks(notation) + "<w:sectPr/>")


@pytest.mark.parametrize("order", ["all", "forward", "backward"])
@pytest.mark.parametrize(
    ("notation", "accept", "expected"),
    [
        (DELETED_FIELD, True, "BeforeAfter¶"),
        (DELETED_FIELD, False, KEPT_FIELD),
        (INSERTED_FIELD, False, "BeforeAfter¶"),
        (INSERTED_FIELD, True, KEPT_FIELD),
        ("Before[-{NOTEREF|1}]After¶", True, "BeforeAfter¶"),
        ("Before[+{NOTEREF|1}]After¶", False, "BeforeAfter¶"),
        # A switch of a field in the code of another, and the code of a removed field around a field that stays.
        (f"{{IF[-{{REF]{SWITCH}[-|x}}]|yes}}¶", True, "{IF|yes}¶"),
        (f"[-{{IF]{{REF|x}}{SWITCH}[-|yes}}]¶", True, "{REF|x}¶"),
        # Code in a later paragraph, and code in a change of its own.
        (f"a[-{{TOC]¶{SWITCH}[-|x}}]b¶", True, "a¶b¶"),
        (f"[-{{REF]«<w:ins {word.TRACKED}>{SWITCH[1:-1]}</w:ins>»[-|1}}]¶", True, "¶"),
        # Two removed fields around one that stays, and a run that holds more than code.
        (f"[-{{REF]{SWITCH}[-|1}}]{{PAGE|2}}[-{{REF]{SWITCH}[-|3}}]¶", True, "{PAGE|2}¶"),
        ('[-{REF]«<w:r><w:instrText xml:space="preserve"> \\h </w:instrText><w:t>x</w:t></w:r>»[-|1}]¶', True, "x¶"),
    ],
)
def test_field_code_goes_with_its_field(notation, accept, expected, order):
    package = document(notation)
    body = main_story(package)
    shown = main_story(package, "current" if accept else "original").text
    listed = revision_ids(body)
    if order == "all":
        revisions_apply(body, accept)
    else:
        for node in listed if order == "forward" else reversed(listed):
            revision_apply(body.xml, node, accept)
    assert outline(body) == expected
    saved = Package(package.bytes())
    assert main_story(saved).text == shown
    assert stray_code(saved.xml(saved.main_part).bytes()) == []


@pytest.mark.parametrize(
    ("notation", "message"),
    [
        (
            f'[-{{REF]«<w:smartTag w:element="x">{SWITCH[1:-1]}</w:smartTag>»[-|1}}]¶',
            "Revision removes a field whose code lies outside ordinary runs",
        ),
        (
            f"[-{{TOC]¶«<w:sdt><w:sdtContent>{blocks(SWITCH + '¶')}</w:sdtContent></w:sdt>»[-|1}}]¶",
            "Editing inside fields, content controls or other opaque containers is unsupported",
        ),
    ],
)
def test_a_removed_field_whose_code_cannot_go_is_refused_untouched(notation, message):
    package = document(notation)
    body, before = main_story(package), package.bytes()
    with refused(NotImplementedError, message):
        revisions_apply(body, True)
    with refused(NotImplementedError, message):
        revision_apply(body.xml, revision_ids(body)[0], True)
    assert (package.bytes(), body.xml.revision) == (before, 0)


def test_libreoffice_shows_no_code_of_a_removed_field(tmp_path):
    paths = [tmp_path / "accepted.docx", tmp_path / "rejected.docx"]
    for path, notation, accept in zip(paths, (DELETED_FIELD, INSERTED_FIELD), (True, False)):
        package = document(notation)
        revisions_apply(main_story(package), accept)
        package.save(str(path))
    assert [shown.text() for shown in libreoffice.load(paths, tmp_path).values()] == ["BeforeAfter"] * 2


def test_unwrapped_content_keeps_its_ids_order_and_attributes():
    body = story("a[-« »b(«<!--c-->»]c¶")
    xml, paragraph = body.xml, element_at(body.xml, "w:p")
    first, wrapper, last = xml.children(paragraph)
    content, text = xml.children(wrapper), element_at(xml, "w:delText")
    revision_apply(xml, wrapper, False)
    assert xml.children(paragraph) == [first, *content, last]
    assert (xml.qname(text), xml.attribute(text, "http://www.w3.org/XML/1998/namespace", "space")) == (
        (W, "t"),
        "preserve",
    )


def test_the_later_paragraph_survives_a_join_with_its_properties():
    body = story("«<w:pPr><w:jc/><w:rPr><w:del/></w:rPr></w:pPr>»a¶«<w:pPr><w:ind/></w:pPr>»b¶")
    second = body.xml.children(element_at(body.xml, "w:body"))[1]
    revisions_apply(body, True)
    assert names_under(body.xml, second) == ["pPr", "r", "r"]
    assert names_under(body.xml, element_at(body.xml, "w:pPr")) == ["ind"]


@pytest.mark.parametrize(
    ("content", "holder", "accepted", "rejected"),
    [
        (f"<w:r> {RUN_CHANGE}<w:t>a</w:t></w:r>", "w:rPr", "b", "i"),
        (f"<w:pPr>{RUN_CHANGE}</w:pPr>", "w:rPr", "b", "i"),
        (f"<w:pPr><w:ind/><w:rPr/><w:sectPr/>{PARAGRAPH_CHANGE}</w:pPr>", "w:pPr", "ind rPr sectPr", "jc rPr sectPr"),
    ],
)
def test_property_changes(content, holder, accepted, rejected):
    for accept, expected in (True, accepted), (False, rejected):
        body = story(f"«{content}»¶")
        xml, (change,) = body.xml, revision_ids(body)
        assert revision_properties(xml, change) == (element_at(xml, holder), *xml.children(change))
        place = xml.position(element_at(xml, holder))
        revision_apply(xml, change, accept)
        assert " ".join(names_under(xml, element_at(xml, holder))) == expected
        assert xml.position(element_at(xml, holder)) == place


@pytest.mark.parametrize(
    ("notation", "message"),
    [
        ("«<w:moveFrom/>»¶", NOT_INLINE),
        ("«<w:hyperlink>»[+a]«</w:hyperlink>»¶", NOT_INLINE),
        ("«<w:r><w:delText>a</w:delText></w:r>»¶", NOT_INLINE),
        (f"«{table('a¶', '<w:trPr><w:del/></w:trPr>')}»", NOT_INLINE),
        (
            f"«<w:sdt><w:sdtContent>{blocks('[+a]¶')}</w:sdtContent></w:sdt>»",
            "Editing inside fields, content controls or other opaque containers is unsupported",
        ),
        (
            f"«<w:tbl><w:tr><w:tc>{blocks('[+a]¶')}</w:tc><w:trPr><w:del/></w:trPr></w:tr></w:tbl>»",
            "Paragraph or table revision context is unsupported",
        ),
        ('[+«<w:r><w:br w:type="page"/></w:r>»]¶', "Revision contains an unsupported run payload"),
        ("[-«<w:r><w:t>a</w:t></w:r>»]¶", "Revision contains text with the wrong insertion/deletion form"),
        ("[+«<w:r><w:delInstrText/></w:r>»]¶", "Revision contains text with the wrong insertion/deletion form"),
        (f"[+«<w:r>{RUN_CHANGE}</w:r>»]¶", "Run-property revisions are unsupported"),
        ("[+«<w:r><w:t>a<!--c--></w:t></w:r>»]¶", "Revision text contains nested XML"),
        ("[+«<w:del/>»]¶", "Revision contains nested revisions or unsupported non-run content"),
        ("[+«stray»]¶", "Revision contains non-run text"),
        ("a-¶", FINAL),
        (f"a+¶«{table('b¶')}»", FINAL),
        (
            "«<w:pPr><w:rPr><w:ins>x</w:ins></w:rPr></w:pPr>»¶¶",
            "Conflicting or nonempty paragraph-boundary markup is unsupported",
        ),
        (
            "«<w:pPr><w:rPr><w:ins/><w:del/></w:rPr></w:pPr>»¶¶",
            "Conflicting paragraph-boundary revisions are unsupported",
        ),
        ("a-¶«<w:pPr><w:sectPr/></w:pPr>»¶", "Editing section-break paragraphs is unsupported"),
        (f"«<w:pPr><w:rPr><w:ins/></w:rPr>{PARAGRAPH_CHANGE}</w:pPr>»¶¶", DISCARDS),
        ("«<w:rPrChange/>»¶", "Expected a run or paragraph property change"),
        (f"«<w:r><w:rPr>{PARAGRAPH_CHANGE}</w:rPr></w:r>»¶", "Expected a run or paragraph property change"),
        (f"«{RUN_CHANGE}»¶", "Unsupported property revision location"),
        (
            f"«<w:hyperlink><w:r>{RUN_CHANGE}</w:r></w:hyperlink>»¶",
            "Expected properties of an ordinary run or paragraph",
        ),
        ("«<w:r><w:rPr><w:rPrChange/></w:rPr></w:r>»¶", ONE_SNAPSHOT),
        ("«<w:r><w:rPr><w:rPrChange><w:pPr/></w:rPrChange></w:rPr></w:r>»¶", ONE_SNAPSHOT),
        ("«<w:r><w:rPr><w:rPrChange><w:rPr/><w:rPr/></w:rPrChange></w:rPr></w:r>»¶", ONE_SNAPSHOT),
        (f"«<w:r><w:rPr><w:rPrChange>{RUN_CHANGE}</w:rPrChange></w:rPr></w:r>»¶", NESTED),
        (f"«<w:pPr>{RUN_CHANGE}{PARAGRAPH_CHANGE}</w:pPr>»¶", NESTED),
        (
            "«<w:pPr><w:pPrChange><w:pPr><w:rPr/></w:pPr></w:pPrChange></w:pPr>»¶",
            "Paragraph history cannot replace paragraph-mark or section properties",
        ),
    ],
)
def test_one_refused_revision_leaves_the_whole_story_as_it_was(notation, message):
    body = story(f"[+fine]¶{notation}")
    with refused(NotImplementedError, message):
        revisions_apply(body, True)
    assert body.xml.revision == 0


def test_doubled_properties_are_refused():
    body = story(f"«<w:r>{RUN_CHANGE}<w:rPr/></w:r>»¶")
    with refused(ValueError, "Multiple rPr elements"):
        revision_properties(body.xml, *revision_ids(body))


def test_a_revision_that_is_gone():
    body = story("[+a]¶")
    (gone,) = revision_ids(body)
    revision_apply(body.xml, gone, True)
    with refused(NotImplementedError, NOT_INLINE):
        revision_apply(body.xml, gone, True)
    for reader in revision_info, revision_properties:
        with refused(ReferenceError, STALE):
            reader(body.xml, gone)
    assert (revisions_apply(body, True), body.xml.revision) == (0, 1)


def twin_of(path, suffix):
    return path.with_stem(f"{path.stem}-{suffix}")


def main_part(path):
    return corpus.xml_parts(path)["word/document.xml"]


def paragraph_texts(data):
    """The text of each paragraph, as lxml reads them."""
    return [
        "".join(paragraph.xpath(".//w:t/text()", namespaces={"w": W}))
        for paragraph in etree.fromstring(data).iter(w("p"))
    ]


# The others hold moves, revisions of tables, sections, numbering, content controls or formulas, or a tracked mark that
# has other revisions beside it or no paragraph after it.
RESOLVABLE = {"RP003", "RP005", "RP007", "RP019", "RP023", "RP037", "RP041", "RP043", "RP045"}


@corpus.each([path for path in corpus.documents("revisions") if twin_of(path, "Accepted").exists()])
def test_real_documents_resolve_to_their_twins_or_are_refused_untouched(path):
    for accept, twin in (True, twin_of(path, "Accepted")), (False, twin_of(path, "Rejected")):
        xml = Xml(main_part(path))
        body = NativeStory(xml, xml.root)
        if path.stem[:5] not in RESOLVABLE:
            with pytest.raises(NotImplementedError):
                revisions_apply(body, accept)
            assert xml.revision == 0
        else:
            revisions_apply(body, accept)
            assert revision_ids(body) == []
            assert stray_code(xml.bytes()) == []
            assert paragraph_texts(xml.bytes()) == paragraph_texts(main_part(twin))
