"""Reading a story: its text in both views, ranges, searching and marker positions."""

import docx
import pytest
from hypothesis import given, strategies as st
from support import corpus, generated, refused
from support.markup import W, element_at, tree
from support.reading import Content
from support.word import (
    DRAWING,
    OBJECT,
    bookmark,
    deleted,
    field,
    field_character,
    field_opening,
    hyperlink,
    inserted,
    paragraph,
    run,
    simple_field,
    story,
    table,
    tracked_mark,
)

from tavix._core import NativeRange, NativeStory, Xml

STALE = "Text range is stale; find or select it again"
GONE = "XML node or document is no longer live"
OUTSIDE = "Range positions are outside the story"


def marked(text, *kinds):
    return paragraph(text, properties=tracked_mark(*kinds))


@pytest.mark.parametrize(
    ("content", "text"),
    [
        ('<w:r><w:t>a</w:t><w:tab/><w:br/><w:br w:type="page"/><w:t>b</w:t></w:r>', f"a\t\v{OBJECT}b"),
        ('<w:r><w:cr/><w:br w:type="textWrapping"/><w:br type="page"/></w:r>', "\v\v\v"),
        ("<w:r><w:sym/><w:noBreakHyphen/><v:t>x</v:t>loose</w:r>", OBJECT * 4),
        ("<w:r> \u2003<w:rPr/><w:footnoteReference/><w:lastRenderedPageBreak/><!--c--><?p?></w:r>", ""),
        ("<w:r><w:t>a<!--c-->b<w:t>nested</w:t></w:t></w:r>", "ab"),
        ("<w:proofErr/> <!--c--><w:commentRangeStart/>" + bookmark("a"), "a"),
        ("<w:sdt><w:sdtContent>" + run("hidden") + "</w:sdtContent></w:sdt><v:r/>loose", OBJECT * 3),
        (hyperlink("a", field("PAGE", "12"), simple_field("DATE", "today")), "a12today"),
        (field("A") + simple_field("B", run("")) + field("C", field("D")), OBJECT * 3),
        (field_character("end") + field_opening("TOC") + run("a"), "a"),
        (f'<x:r xmlns:x="{W}"><x:t>any prefix</x:t></x:r>', "any prefix"),
    ],
)
def test_text_of_inline_content(content, text):
    assert story(paragraph(content)).text == story(paragraph(content), view="original").text == text


@pytest.mark.parametrize(
    ("blocks", "current", "original"),
    [
        ([], "", ""),
        (["", ""], "\n", "\n"),
        (["a", table(["b", "c"], [table(["d"]), ""]), "e"], "a\nb\nc\nd\n\ne", "a\nb\nc\nd\n\ne"),
        (["a", bookmark(), "<w:sdt/>"], f"a\n{OBJECT}\n{OBJECT}\n{OBJECT}", f"a\n{OBJECT}\n{OBJECT}\n{OBJECT}"),
        ([paragraph("a", inserted("b", deleted("c")), deleted("d", DRAWING, field("A")))], "ab", f"ad{OBJECT * 2}"),
        ([paragraph(field("A", deleted("old")))], OBJECT, "old"),
        ([marked("a", "del"), " <!--c-->", marked("b", "ins"), "c"], "ab\nc", "a\nbc"),
        ([marked("a", "ins", "del"), "b"], "a\nb", "a\nb"),
        ([marked("a", "del"), table([marked("b", "del")]), "c"], "a\nb\nc", "a\nb\nc"),
        ([marked("a", "del"), "<w:sectPr/>", "b"], "a\nb", "a\nb"),
    ],
)
def test_text_of_blocks_in_both_views(blocks, current, original):
    for view, text in [("current", current), ("original", original)]:
        whole = story(*blocks, view=view)
        assert (whole.view, whole.text) == (view, text)
        for start in range(len(text) + 1):
            for end in range(start, len(text) + 1):
                assert whole.range(start, end).text == text[start:end]


@given(
    generated.bodies(generated.any_content),
    st.text(generated.ALPHABET + "\n", min_size=1, max_size=2),
    st.integers(-40, 40),
)
def test_text_and_find_agree_with_python(body, literal, start):
    whole = story(body)
    text = Content(whole.xml).text
    assert whole.text == text
    found, expected = whole.find(literal, start), text.find(literal, start)
    assert (found and (found.start, found.end, found.text)) == (
        None if expected < 0 else (expected, expected + len(literal), literal)
    )


def test_find_reaches_across_any_number_of_paragraphs():
    whole = story(*(f"é{number}" for number in range(300)))
    text = whole.text
    for literal in ["é0", "é17\né18", "é299", text]:
        assert whole.find(literal).start == text.index(literal)
    assert whole.find("é0", -(2**63)).start == 0
    assert whole.find("é0", 2**63 - 1) is whole.find("É0") is None
    with refused(ValueError, "find requires a nonempty literal string"):
        whole.find("")


@corpus.needs_corpus
def test_text_of_a_real_document_agrees_with_python_docx():
    xml = Xml(corpus.xml_parts(corpus.LARGEST)["word/document.xml"])
    expected = [each.text for each in docx.Document(str(corpus.LARGEST)).paragraphs]
    assert NativeStory(xml, xml.root).text.split("\n") == expected


def test_a_story_is_a_container_or_a_paragraph():
    xml = story("a", table(["b", "c"])).xml
    texts = {"w:body": "a\nb\nc", "w:p": "a", "w:tr": "b\nc", "w:tc": "b"}
    for qname, text in texts.items():
        part = NativeStory(xml, element=element_at(xml, qname))
        assert (part.text, part.element_id, part.xml.same_state(xml)) == (text, element_at(xml, qname), True)

    for other, element in [(xml, element_at(xml, "w:r")), (tree("<v:body/>"), 0)]:
        with refused(ValueError, "Expected a Word story container or paragraph"):
            NativeStory(other, element)
    with refused(ReferenceError, GONE):
        NativeStory(xml, 10_000)
    with refused(ValueError, "view must be current or original"):
        NativeStory(xml, 10_000, "Original")


def test_a_range_lies_in_the_text():
    whole = story("a😀", "b")
    assert (NativeRange(whole, 4, 4).text, NativeRange(whole, 1, 2).story.text) == ("", "a😀\nb")
    for start, end in [(2, 1), (0, 5), (5, 5)]:
        with refused(ValueError, OUTSIDE):
            whole.range(start, end)


def test_paragraph_of_a_range():
    whole = story(marked("ab", "del"), "cd", "ef", "<w:sdt/>")
    first, second, third = whole.xml.element_children(element_at(whole.xml, "w:body"))[:3]
    assert [whole.range(*ends).paragraph_id for ends in [(0, 2), (2, 2), (2, 4), (5, 5)]] == [
        first,
        first,
        second,
        third,
    ]
    for ends in [(1, 3), (4, 5)]:
        with refused(ValueError, "Range spans paragraphs"):
            whole.range(*ends).paragraph_id
    with refused(NotImplementedError, "Range contains an opaque story structure"):
        whole.range(8, 9).paragraph_id


def test_any_edit_makes_a_range_stale():
    xml = story("abc").xml
    part = NativeStory(xml, element_at(xml, "w:p"))
    span = part.find("b")
    uses = [lambda: span.text, lambda: span.paragraph_id, lambda: span.replace("x")]

    xml.insert_comment(xml.root, 0, "far away")
    for use in uses:
        with refused(ReferenceError, STALE):
            use()
    assert (span.start, span.end, span.story.text) == (1, 2, "abc")

    xml.delete(part.element_id)
    for use in [*uses, lambda: part.text, lambda: part.range(0, 0), lambda: part.find("a")]:
        with refused(ReferenceError, GONE):
            use()


def test_position_of_a_marker():
    blocks = ["a", paragraph("😀", deleted("xy", "<w:r><w:commentReference/></w:r>"), hyperlink("b", bookmark("c")))]
    for view, expected in [("current", [3, 4, 5]), ("original", [5, 6, 7])]:
        whole = story(*blocks, view=view)
        markers = [element_at(whole.xml, name) for name in ("w:commentReference", "w:bookmarkStart", "w:bookmarkEnd")]
        assert [whole.position(marker) for marker in markers] == expected

    for other in (element_at(whole.xml, "w:t"), 10_000):
        with refused(ValueError, "Expected a zero-width Word marker in this story"):
            whole.position(other)
    first_paragraph = NativeStory(whole.xml, element_at(whole.xml, "w:p"))
    in_control = f"<w:sdt><w:sdtContent>{paragraph(bookmark())}</w:sdtContent></w:sdt>"
    for part in [
        first_paragraph,
        story(bookmark()),
        story(in_control),
        story(paragraph(f"<w:smartTag>{bookmark()}</w:smartTag>")),
    ]:
        with refused(ValueError, "Marker is outside the projected story"):
            part.position(element_at(part.xml, "w:bookmarkStart"))
