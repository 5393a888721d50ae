"""Untracked edits of text: replacing a range, splitting and joining paragraphs."""

import concurrent.futures
import contextlib
import re

import pytest
from hypothesis import given, settings
from support import corpus, generated, refused
from support.markup import NAMESPACES, W, element_at, local_name, names_under, tree
from support.reading import Content, outline, paragraphs, parsed
from support.word import (
    DRAWING,
    OBJECT,
    TRACKED,
    bookmark,
    deleted,
    field,
    field_character,
    field_opening,
    hyperlink,
    inserted,
    instruction,
    one_run,
    paragraph,
    run,
    simple_field,
    story,
    table,
    tracked_mark,
)

from tavix._core import NativeStory, Xml, join_pair, split

TOUCHES = "Range touches a revision, hyperlink or opaque XML boundary"
PROTECTED = "Boundary is inside protected XML"
CROSSES_FIELD = "Range crosses a field boundary"
CROSSES_CONTAINER = "Range crosses a table/container boundary"
SECTION = "Editing section-break paragraphs is unsupported"
DISCARDS = "Paragraph edits cannot discard existing property/boundary revisions"
REVISED_CONTEXT = "Paragraph or table revision context is unsupported"
OPAQUE_CONTEXT = "Editing inside fields, content controls or other opaque containers is unsupported"

REFORMATTED = f"<w:rPrChange {TRACKED}><w:rPr/></w:rPrChange>"
REALIGNED = f"<w:pPrChange {TRACKED}><w:pPr/></w:pPrChange>"
BEGIN, SEPARATE, END = map(field_character, ["begin", "separate", "end"])
PAGE_IN_ONE_RUN = one_run("Page ", field("PAGE", "12"), " of")
RECODED_FIELD = BEGIN + deleted(instruction("A")) + inserted(instruction("B")) + SEPARATE + run("12") + END
FIELD_IN_CODE = BEGIN + instruction("IF") + field("A", "x") + SEPARATE + run("yes") + END


def blocks_of(xml):
    return xml.element_children(element_at(xml, "w:body"))


def identities(xml):
    """Of each paragraph: its attributes, and the names in its properties."""
    return [
        (
            {local_name(name): value for name, value in each.attrib.items()},
            [local_name(item) for item in each.iterfind("w:pPr//*", NAMESPACES)],
        )
        for each in paragraphs(xml)
    ]


@pytest.mark.parametrize(
    ("content", "start", "end", "text", "expected"),
    [
        (["a😀c"], 1, 2, "x\ty\v", "ax\ty\vc"),
        (["ab", "cd", "ef"], 1, 5, "", "af"),
        ([], 0, 0, "x", "x"),
        (["ab"], 1, 1, "\nx\n", "a\nx\nb"),
        # Markers stay, and so do comment and note references.
        (["a", bookmark("bc"), "d"], 1, 3, "X", "a[X]d"),
        (["a", bookmark("bc"), "d"], 0, 4, "X", "X[]"),
        (["a", bookmark("bc"), "d"], 1, 1, "X", "aX[bc]d"),
        (["a", bookmark("bc"), "d"], 3, 3, "X", "a[bc]Xd"),
        ([one_run("ab", "<w:r><w:commentReference/></w:r>", "cd")], 1, 3, "X", "aX@d"),
        (["a", "<w:r><w:footnoteReference/></w:r>", "b"], 0, 2, "X", "X^"),
        (["a", "<w:r><w:footnoteReference/></w:r>", "b"], 0, 1, "X", "X^b"),
        # An edit may touch a wrapper, and may follow an object.
        (["a", inserted("b"), "c"], 1, 1, "X", "aX<+b+>c"),
        (["a", deleted("b"), "c"], 1, 2, "X", "a<-b->X"),
        (["a", hyperlink("b"), "c"], 0, 1, "X", "Xbc"),
        ([DRAWING, "a"], 1, 1, "X", f"{OBJECT}Xa"),
        # A field is edited inside its result, replaced whole, or left alone.
        (["a", field("A", "12"), "b"], 1, 3, "X", "a{A|X}b"),
        (["a", field("A", "12"), "b"], 1, 3, "", "a{A|}b"),
        (["a", field("A", "12"), "b"], 0, 3, "X", "Xb"),
        (["a", field("A", "12"), "b"], 0, 1, "X", "X{A|12}b"),
        (["a", field("A", "12"), "b"], 1, 1, "X", "aX{A|12}b"),
        (["a", field("A", "12"), "b"], 3, 3, "X", "a{A|12}Xb"),
        (["a", field("A"), "b"], 1, 2, "X", "aXb"),
        (["a", simple_field("A", "12")], 1, 1, "X", "aX(A|12)"),
        (["a", simple_field("A", "12")], 2, 2, "X", "a{A|1X2}"),
        (["a", simple_field("A", "12")], 0, 3, "X", "X"),
        (["a", inserted(field_opening("A")), "12", inserted(END)], 1, 1, "X", "aX<+{A|+>12<+}+>"),
        ([RECODED_FIELD], 0, 2, "X", "{<-A-><+B+>|X}"),
        ([deleted(field("A", "1")), field("B", "2"), "a"], 0, 2, "X", "<-{A|1}->X"),
        # Neighbouring and nested fields stay balanced.
        ([field("A", "ab"), field("B", "cd")], 0, 2, "X", "{A|X}{B|cd}"),
        ([field("A", "ab"), field("B", "cd")], 2, 4, "X", "{A|ab}{B|X}"),
        ([field("A", "ab", field("B", "cd"), "ef")], 0, 2, "X", "{A|X{B|cd}ef}"),
        ([field("A", "ab", field("B", "cd"), "ef")], 2, 4, "X", "{A|ab{B|X}ef}"),
        ([field("A", "ab", field("B", "cd"), "ef")], 2, 6, "X", "{A|abX}"),
        ([field("A", field("B", "ab"), "cd", field("C", "ef"))], 0, 6, "X", "{A|X}"),
        ([FIELD_IN_CODE], 1, 1, "X", "{IF{A|x}|Xyes}"),
        ([field("A", "1"), BEGIN, instruction("B"), "ab", END], 1, 3, "X", "{A|1}{BX}"),
        # The opening of a field that ends in a later paragraph stays.
        (["Contents", field_opening("TOC"), "entry"], 0, 8, "X", "X{TOC|entry"),
        # Text that shares its run with a field.
        ([PAGE_IN_ONE_RUN], 1, 9, "X", "PXf"),
        ([one_run("a", field("A"), "bcd")], 3, 4, "X", "a{A|}bXd"),
    ],
)
def test_replacing_within_a_paragraph(content, start, end, text, expected):
    whole = story(paragraph(*content))
    result = whole.range(start, end).replace(text)
    assert outline(whole.xml) == expected
    assert (result.start, result.end, result.text) == (start, start + len(text), text)


def runs_of(xml):
    """Each run of a tree: its text, or else the names of the elements inside it."""
    return [
        "".join(each.itertext()) or " ".join(local_name(inner) for inner in each.iterdescendants())
        for each in parsed(xml).iter(f"{{{W}}}r")
    ]


@pytest.mark.parametrize("reference", ["footnoteReference", "endnoteReference"])
@pytest.mark.parametrize(
    ("text", "expected"),
    [("X", ["X", "NOTE", "c"]), ("", ["NOTE", "c"]), ("X\nY", ["X", "Y", "NOTE", "c"])],
)
def test_a_note_reference_outlives_the_text_of_its_run(reference, text, expected):
    noted = f'<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:t>ab</w:t><w:{reference} w:id="2"/></w:r>'
    whole = story(paragraph(noted, "c"))
    whole.range(0, 2).replace(text)
    assert whole.text == f"{text}c"
    note = f"rPr vertAlign {reference}"
    assert runs_of(whole.xml) == [note if each == "NOTE" else each for each in expected]
    assert [each.get(f"{{{W}}}id") for each in parsed(whole.xml).iter(f"{{{W}}}{reference}")] == ["2"]


@pytest.mark.parametrize(
    ("blocks", "start", "end", "text", "expected"),
    [
        (["ABC", "DEF"], 1, 6, "X", "AXF"),
        (["ABC", " <!--c-->", "", "DEF"], 3, 5, "", "ABCDEF"),
        (["ABC", "DEF"], 1, 6, "X\nY", "AX\nYF"),
        ([table([paragraph("ab") + paragraph("cd")])], 1, 4, "X", "aXd"),
        ([f"<w:p> <w:pPr/>{run(text)}</w:p>" for text in ("ABC", "DEF")], 1, 6, "X", "AXF"),
        ([f"<w:p>{run(text)}<w:pPr/></w:p>" for text in ("ABC", "DEF")], 1, 6, "X\nY", "AX\nYF"),
        (["ab", paragraph(field("A", "12")), "cd"], 1, 7, "X", "aXd"),
        (["ab", paragraph(simple_field("A", "12"), "cd")], 1, 5, "X", "aXcd"),
        (["ab", paragraph(field("A", "12"))], 1, 4, "X", "aX{A|2}"),
        ([paragraph(field("A", "12")), "cd"], 0, 4, "X", "{A|X}d"),
        (["ab", paragraph(bookmark("cd")), "ef"], 1, 7, "X", "aX[]f"),
    ],
)
def test_replacing_across_paragraphs(blocks, start, end, text, expected):
    whole = story(*blocks)
    assert whole.range(start, end).replace(text).text == text
    assert outline(whole.xml) == expected


@pytest.mark.parametrize(
    ("blocks", "start", "end", "text", "message"),
    [
        ([paragraph("a", inserted("bc"))], 2, 2, "", TOUCHES),
        ([paragraph("a", hyperlink("b"), "c")], 0, 3, "X", TOUCHES),
        ([paragraph("a", deleted("b"), "c")], 0, 2, "X", TOUCHES),
        ([paragraph(run("ab", REFORMATTED))], 0, 1, "X", TOUCHES),
        ([paragraph("a", DRAWING, "b")], 0, 3, "X", TOUCHES),
        ([paragraph("a", DRAWING)], 1, 1, "X", TOUCHES),
        ([paragraph("a", "<!--c-->", "b")], 0, 1, "X", TOUCHES),
        ([paragraph("<w:r><w:footnoteRef/></w:r>", "a")], 0, 0, "X", TOUCHES),
        ([paragraph("<w:r><w:t>a<!--c-->b</w:t></w:r>")], 1, 2, "X", TOUCHES),
        ([paragraph("a", END)], 0, 1, "X", TOUCHES),
        ([paragraph(field_opening("TOC"), "entry")], 1, 2, "X", TOUCHES),
        ([paragraph(RECODED_FIELD, "a")], 0, 3, "X", TOUCHES),
        ([paragraph("a", field_opening("A"), "12", inserted(END))], 0, 3, "X", TOUCHES),
        ([paragraph("a", field_opening("A"), "12", hyperlink(END, "b"))], 0, 3, "X", TOUCHES),
        ([paragraph("a", simple_field("A", RECODED_FIELD))], 0, 3, "X", TOUCHES),
        ([paragraph("a", field("A", "12"))], 0, 2, "X", CROSSES_FIELD),
        ([paragraph(simple_field("A", "12"), "a")], 1, 3, "X", CROSSES_FIELD),
        ([paragraph(simple_field("A", END, "123"))], 1, 2, "X", CROSSES_FIELD),
        ([paragraph(FIELD_IN_CODE)], 0, 1, "X", CROSSES_FIELD),
        ([paragraph(PAGE_IN_ONE_RUN)], 5, 7, "X", PROTECTED),
        ([paragraph(PAGE_IN_ONE_RUN)], 0, 5, "X", PROTECTED),
        ([paragraph(one_run(BEGIN, instruction("A"), "ab"), END)], 0, 2, "X", PROTECTED),
        ([paragraph("a", field_opening("A"), "1", one_run(END, field_opening("B")), "2", END)], 0, 2, "X", PROTECTED),
        ([paragraph("a", "<w:sdt/>")], 0, 0, "X", "Content controls, textboxes and moves are unsupported"),
        ([], 0, 0, "X", "Range touches an opaque paragraph boundary"),
        (["a", "<w:sdt/>", "b"], 0, 5, "X", "Range crosses opaque content"),
        (["<w:sdt/>"], 0, 1, "X", "Range crosses opaque content"),
        ([table(["a", "b"])], 0, 3, "X", CROSSES_CONTAINER),
        ([table(["a"]), "b"], 1, 2, "", CROSSES_CONTAINER),
        ([paragraph("a", properties="<w:sectPr/>")], 1, 1, "\n", SECTION),
        (["a", paragraph("b", properties="<w:sectPr/>")], 1, 2, "", SECTION),
        ([paragraph("a", properties=tracked_mark("del")), "b"], 0, 2, "X", DISCARDS),
        ([paragraph("a", properties=REALIGNED), "b"], 0, 3, "X", DISCARDS),
        (
            [paragraph("a", properties=tracked_mark("ins", "ins"))],
            0,
            0,
            "\n",
            "Conflicting paragraph-boundary revisions are unsupported",
        ),
        ([paragraph("a", properties="<w:numPr><w:ins/></w:numPr>")], 0, 1, "X", REVISED_CONTEXT),
        ([table(["a"]).replace("<w:tr>", "<w:tr><w:trPr><w:del/></w:trPr>")], 0, 1, "X", REVISED_CONTEXT),
        ([table(["a"]).replace("<w:tcPr/>", "<w:tcPr><w14:conflictIns/></w:tcPr>")], 0, 1, "X", REVISED_CONTEXT),
        ([f"<w:tbl>{paragraph('a')}</w:tbl>"], 0, 0, "\n", "Paragraph edits require one ordinary immediate container"),
    ],
)
def test_a_refused_replacement_changes_nothing(blocks, start, end, text, message):
    whole = story(*blocks)
    with refused(NotImplementedError, message):
        whole.range(start, end).replace(text)
    assert whole.xml.revision == 0


def test_bad_text_and_bad_stories_are_refused():
    whole = story("abc", paragraph("<w:fldSimple>" + run("12") + "</w:fldSimple>"), f"<w:sdt>{paragraph('d')}</w:sdt>")
    for text, message in [
        ("\x01\r", "Use \\n for paragraph boundaries"),
        ("a\n\x00", "Illegal XML character"),
        ("\uffff", "Illegal XML character"),
    ]:
        with refused(ValueError, message):
            whole.range(1, 2).replace(text)
    with refused(ValueError, "Simple field has no instruction"):
        whole.find("12").replace("X")
    with refused(NotImplementedError, "Original text view is read-only"):
        NativeStory(whole.xml, whole.element_id, "original").range(0, 0).replace("")
    in_control = whole.xml.children(element_at(whole.xml, "w:sdt"))[0]
    with refused(NotImplementedError, OPAQUE_CONTEXT):
        NativeStory(whole.xml, in_control).range(0, 0).replace("X")
    assert whole.xml.revision == 0


def test_text_survives_when_its_replacement_does_not_fit_the_tree():
    whole = story("abc", "<!---->" * 999_970)
    with refused(ValueError, "XML exceeds the one-million allocated-node limit"):
        whole.find("b").replace("x\n" * 10)
    assert whole.text == "abc"


def test_replacing_nothing_by_nothing_is_no_edit():
    whole = story("abc")
    span = whole.range(1, 1)
    assert (span.replace("").text, span.text, whole.xml.revision) == ("", "", 0)


def test_new_runs_are_formatted_like_the_start_of_the_range():
    bold = '<w:r w:rsidR="0A"><w:rPr><w:b/></w:rPr><w:t>a b</w:t></w:r>'
    whole = story(paragraph(bold, run("c", "<w:i/>"), run("d", REFORMATTED)), paragraph(run("e", REFORMATTED)))
    whole.range(7, 7).replace("W")
    whole.range(5, 5).replace("X")
    whole.range(3, 3).replace("Y")
    whole.range(1, 2).replace(" \n\t")
    assert outline(whole.xml, run_end="·") == "a· ·\n\t·b·Y·c·d·X·\ne·W·"
    formats = dict(Content(whole.xml).characters)
    assert [formats[character] for character in "a \tbYXW"] == [("b",)] * 4 + [("i",), ("i",), ()]
    root = parsed(whole.xml)
    assert len(root.xpath("//w:r[@w:rsidR='0A']", namespaces=NAMESPACES)) == 4
    assert not root.xpath("//w:t[not(@xml:space='preserve')]", namespaces=NAMESPACES)


def test_the_last_paragraph_keeps_its_identity_and_new_ones_copy_the_first():
    first = paragraph("ab", properties="<w:keepNext/>", attributes='w14:paraId="1" w14:textId="2" w:rsidR="3"')
    last = paragraph("cd", properties="<w:jc/>" + tracked_mark("ins"), attributes='w14:paraId="4"')
    whole = story(first, last)
    survivor = blocks_of(whole.xml)[1]
    whole.range(1, 4).replace("X\nY\nZ")
    whole.find("Z").replace("\n")
    twin = ({"rsidR": "3"}, ["keepNext"])
    assert identities(whole.xml) == [twin, twin, ({}, ["jc", "rPr"]), ({"paraId": "4"}, ["jc", "rPr", "ins"])]
    assert blocks_of(whole.xml)[3] == survivor


def test_a_section_break_paragraph_is_edited_in_place():
    whole = story(paragraph("abc", properties="<w:sectPr/>"))
    whole.find("b").replace("X")
    assert (whole.text, identities(whole.xml)) == ("aXc", [({}, ["sectPr"])])


def test_splitting_a_paragraph_story_answers_in_its_container():
    xml = story("first", "abc").xml
    part = NativeStory(xml, blocks_of(xml)[1])
    assert part.find("a").replace("A").story.element_id == part.element_id
    result = part.find("b").replace("X\nY")
    assert (result.story.element_id, result.start, result.text, part.text) == (
        element_at(xml, "w:body"),
        7,
        "X\nY",
        "Yc",
    )


def test_new_paragraphs_keep_the_formatting_history_under_ids_of_their_own():
    body = story(paragraph(bookmark("ab"), properties=REALIGNED))
    body.range(1, 1).replace("\n\n")
    assert re.findall(rb'<w:pPrChange w:id="(\d+)" w:author="Ann"', body.xml.bytes()) == [b"0", b"2", b"900"]


def test_an_expanded_field_keeps_its_instruction_and_flags():
    xml = tree(
        f'<x:p xmlns:x="{W}"><x:fldSimple x:fldLock="1" x:instr=" PAGE " x:dirty="true">{run("12")}</x:fldSimple></x:p>'
    )
    NativeStory(xml, xml.root).find("2").replace("X")
    assert outline(xml, run_end="·") == "{· PAGE ·|·1·X·}·"
    assert b'<w:fldChar w:fldCharType="begin" w:dirty="true" w:fldLock="1"/>' in xml.bytes()
    assert b'<w:instrText xml:space="preserve">' in xml.bytes()


def test_concurrent_replacements_never_apply_to_text_that_has_moved():
    whole = story(paragraph(*(f"({number})" for number in range(400))))

    def erase(number):
        while span := whole.find(f"({number})"):
            with contextlib.suppress(ReferenceError):
                span.replace("." * 500)

    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        list(pool.map(erase, range(400)))
    assert whole.text == "." * 500 * 400


@settings(max_examples=600)
@given(generated.replacements(generated.any_content))
def test_replacement_is_slicing_or_a_refusal(case):
    body, start, end, text = case
    whole = story(body)
    before, markers = Content(whole.xml), re.findall(r"[][]", outline(whole.xml))
    try:
        whole.range(start, end).replace(text)
    except NotImplementedError:
        assert Content(whole.xml).characters == before.characters
        assert re.search("w:(fld|tbl|hyperlink|drawing|ins |del )", body), "plain paragraphs are never refused"
        return

    after = Content(whole.xml)
    assert re.findall(r"[][]", outline(whole.xml)) == markers
    was_empty = {each.code for each in before.fields if each.empty}
    emptied = {each.start for each in after.fields if each.empty and each.code not in was_empty}
    kept = [pair for offset, pair in enumerate(after.characters) if offset not in emptied]
    assert "".join(character for character, _ in kept) == before.text[:start] + text + before.text[end:]
    assert kept[:start] + kept[start + len(text) :] == before.characters[:start] + before.characters[end:]
    assert whole.text == after.text

    first_row_end = start + len(before.text[start:end].split("\n")[0])
    surviving = {each.code for each in after.fields}
    for each in before.fields:
        if not start <= each.start < each.end <= end:
            assert each.code in surviving
        elif each.start == start and each.end == first_row_end:
            assert (each.code in surviving) != each.empty, "a field whose result is the selection stays"
        elif each.end <= first_row_end or "\n" in before.text[each.end : end]:
            assert each.code not in surviving


@corpus.needs_corpus
def test_replacing_in_real_documents():
    replaced = 0
    for path in corpus.archives("pairs"):
        xml = Xml(corpus.xml_parts(path)["word/document.xml"])
        whole = NativeStory(xml, xml.root)
        for fraction, length in [(0.2, 3), (0.5, 40), (0.8, 0)]:
            text = whole.text
            start = int(len(text) * fraction)
            end = min(start + length, len(text))
            with contextlib.suppress(NotImplementedError):
                whole.range(start, end).replace("new\ntext")
                text = text[:start] + "new\ntext" + text[end:]
                replaced += 1
            assert whole.text == text, path.name
        assert NativeStory(Xml(xml.bytes()), xml.root).text == text
    assert replaced > 100


@pytest.mark.parametrize(
    ("offset", "expected"),
    [(0, "\n[a😀]b{A|1}"), (1, "[a\n😀]b{A|1}"), (2, "[a😀]\nb{A|1}"), (3, "[a😀]b\n{A|1}"), (4, "[a😀]b{A|1}\n")],
)
def test_split_and_join_undo_each_other(offset, expected):
    xml = story(paragraph(bookmark("a😀"), "b", field("A", "1"), properties="<w:jc/>", attributes='w14:paraId="1"')).xml
    original = element_at(xml, "w:p")
    first, second = split(xml, original, offset)
    assert (outline(xml), blocks_of(xml)[:2]) == (expected, [first, original])
    assert identities(xml) == [({}, ["jc"]), ({"paraId": "1"}, ["jc"])]

    assert join_pair(xml, first, second) == original
    assert (outline(xml), identities(xml)) == (expected.replace("\n", ""), [({"paraId": "1"}, ["jc"])])
    assert names_under(xml, original)[0] == "pPr"


def test_split_and_join_refuse_what_they_would_damage():
    revised = [paragraph(properties=properties) for properties in ("<w:sectPr/>", tracked_mark("ins"), REALIGNED)]
    xml = story(
        paragraph(hyperlink("ab")),
        paragraph(simple_field("A", "12")),
        "<w:bookmarkEnd/>",
        "c",
        *revised,
        "<w:p><w:pPr/><w:pPr/></w:p>",
    ).xml
    linked, with_field, marker, plain, section, marked, realigned, doubled = blocks_of(xml)[:-1]
    apart = "Only adjacent paragraphs in the same container can be joined"
    for operation, arguments, kind, message in [
        (split, (linked, 3), ValueError, "Range positions are outside the story"),
        (split, (linked, 1), NotImplementedError, TOUCHES),
        (split, (with_field, 1), NotImplementedError, PROTECTED),
        (split, (marker, 0), ValueError, "Expected a paragraph in a Word container"),
        (split, (marked, 0), NotImplementedError, DISCARDS),
        (split, (doubled, 0), ValueError, "Multiple pPr elements"),
        (join_pair, (with_field, linked), NotImplementedError, apart),
        (join_pair, (with_field, plain), NotImplementedError, apart),
        (join_pair, (plain, plain), NotImplementedError, apart),
        (join_pair, (plain, section), NotImplementedError, SECTION),
        (join_pair, (realigned, doubled), NotImplementedError, DISCARDS),
    ]:
        with refused(kind, message):
            operation(xml, *arguments)
    assert xml.revision == 0
