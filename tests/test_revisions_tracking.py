"""Making tracked changes: replacement, formatting, and the author, date and id that they carry."""

import datetime

import pytest
from support import refused
from support.comments import anchored, comment, commented
from support.markup import W, element_at, markup, names_under
from support.packages import main_story, unzipped
from support.tracked import outline, story
from support.word import paragraph

from tavix._core import (
    NativeComments,
    NativeStory,
    compare,
    revision_ids,
    revision_properties,
    revisions_apply,
    revisions_format,
    revisions_replace,
)

OUTSIDE = "Target is outside this story"
NAIVE = "date requires a timezone-aware datetime"
NESTED = "Nested or conflicting property revision history is unsupported"
BOLD = "<w:rPr><w:b/></w:rPr>"
INDENTED = "<w:pPr><w:ind/></w:pPr>"


def track(body, start, end, text, author="Ann", date=None):
    return revisions_replace(body, body.range(start, end), text, author, date)


@pytest.mark.parametrize(
    ("before", "start", "end", "text", "after"),
    [
        ("ABCD¶", 1, 3, "X\tY", "A[-BC][+X\tY]D¶"),
        ("AB¶", 1, 1, "X", "A[+X]B¶"),
        ("AB¶", 0, 2, "", "[-AB]¶"),
        ("AB¶", 1, 1, "X\nY", "A[+X]+¶[+Y]B¶"),
        ("¶", 0, 0, "\n\n", "+¶+¶¶"),
        ("AB¶CD¶", 2, 3, "", "AB-¶CD¶"),
        ("ABC¶DEF¶", 1, 6, "X\nY", "A[-BC][+X]+¶[+Y]-¶[-DE]F¶"),
        ("« <w:pPr/>»ABC¶¶« <w:pPr/>»DEF¶", 1, 7, "X", "A[-BC][+X]-¶-¶[-DE]F¶"),
        ("AB-¶C¶", 1, 1, "X\nY", "A[+X]+¶[+Y]B-¶C¶"),
        ("A(B)C¶", 0, 3, "X", "[-ABC][+X]()¶"),
        ("«<w:r><w:t>AB</w:t><w:commentReference/><w:t>C</w:t></w:r>»¶", 0, 3, "X", "[-ABC][+X]«commentReference»¶"),
        ('«<w:r><w:t>AB</w:t><w:footnoteReference w:id="2"/></w:r>»C¶', 0, 2, "X", "[-AB][+X]«footnoteReference»C¶"),
        ('«<w:r><w:t>AB</w:t><w:endnoteReference w:id="2"/></w:r>»C¶', 0, 3, "", "[-ABC]«endnoteReference»¶"),
        ("a{A|12}b¶", 0, 4, "X", "[-a{A|12}b][+X]¶"),
        ('«<w:fldSimple w:instr="A">»12«</w:fldSimple>»¶', 0, 1, "X", "{A|[-1][+X]2}¶"),
        # Fields that are neighbours, nested, unterminated or in a later paragraph of the range stay whole.
        ("{A|ab}{B|cd}¶", 0, 2, "X", "{A|[-ab][+X]}{B|cd}¶"),
        ("{A|ab{B|cd}ef}¶", 0, 2, "X", "{A|[-ab][+X]{B|cd}ef}¶"),
        ("ab{TOC|cd¶ef}¶", 0, 2, "X", "[-ab][+X]{TOC|cd¶ef}¶"),
        ("ab¶{A|12}¶cd¶", 1, 7, "X", "a[-b][+X]-¶[-{A|12}]-¶[-c]d¶"),
        # An earlier deletion at the edge of a field keeps its place in the original text.
        ("{A|[-0]12}¶", 0, 2, "X", "{A|[-0][-12][+X]}¶"),
        ("{A|[-12]}¶", 0, 1, "X", "[-{A|][-12][-}][+X]¶"),
    ],
)
def test_tracked_replacement(before, start, end, text, after):
    body = story(before)
    earlier = revision_ids(body)
    written = track(body, start, end, text)
    assert outline(body) == after
    assert sorted(earlier + written) == sorted(revision_ids(body))


@pytest.mark.parametrize("reference", ["commentReference", "footnoteReference", "endnoteReference"])
@pytest.mark.parametrize(("accept", "after"), [(True, "X¶Y«{}»C¶"), (False, "AB«{}»C¶")])
def test_a_reference_stands_once_whether_the_changes_are_accepted_or_rejected(reference, accept, after):
    body = story(f'«<w:r><w:t>AB</w:t><w:{reference} w:id="2"/></w:r>»C¶')
    track(body, 0, 2, "X\nY")
    revisions_apply(body, accept)
    assert outline(body) == after.format(reference)


@pytest.mark.parametrize("span", [(8, 10), (0, 8)], ids=["its result", "from an earlier paragraph"])
def test_a_field_that_shares_its_run_with_other_text_is_refused_without_loss(span):
    begin, separate, end = (f'<w:fldChar w:fldCharType="{kind}"/>' for kind in ("begin", "separate", "end"))
    body = story(
        "ab¶«<w:r>"
        f"<w:t>Page </w:t>{begin}<w:instrText>PAGE</w:instrText>{separate}<w:t>12</w:t>{end}<w:t> of</w:t></w:r>»¶"
    )
    with refused(NotImplementedError, "Boundary is inside protected XML"):
        track(body, *span, "X")
    assert outline(body) == "ab¶Page {PAGE|12} of¶"


@pytest.mark.parametrize("start, end, text", [(0, 1, "X\nY"), (0, 3, "")], ids=["inserted", "deleted"])
@pytest.mark.parametrize("properties", ["<w:rPr><w:jc/></w:rPr>", "<w:b/>"])
def test_a_mark_without_a_schema_position_is_refused_before_anything_is_tracked(properties, start, end, text):
    body = story(f"«<w:pPr>{properties}</w:pPr>»AB¶C¶")
    with pytest.raises(ValueError, match="supply index=$"):
        track(body, start, end, text)
    assert body.xml.revision == 0


def test_the_order_of_the_result_and_of_the_ids():
    taken = "".join(f'<w:bookmarkEnd w:id="{value}"/>' for value in ("0", " 2 ", "+3", "-1", "x", "", "9" * 20))
    body = story(f"AB¶CD¶«{taken}»¶")
    xml = body.xml
    written = [
        (xml.qname(node)[1], xml.qname(xml.parent(node))[1], xml.attribute(node, W, "id"))
        for node in track(body, 1, 4, "X\nY")
    ]
    assert written == [
        ("del", "p", "1"),
        ("del", "p", "4"),
        ("del", "rPr", "5"),
        ("ins", "p", "6"),
        ("ins", "rPr", "8"),
        ("ins", "p", "7"),
    ]


def test_a_mark_lands_at_its_schema_position():
    body = story("«<w:pPr><w:jc/></w:pPr>»A¶«<w:pPr><w:rPr><w:b/></w:rPr></w:pPr>»¶B¶")
    xml = body.xml
    first, second = (xml.parent(mark) for mark in track(body, 1, 3, ""))
    assert (names_under(xml, xml.parent(first)), names_under(xml, second)) == (["jc", "rPr"], ["del", "b"])


def test_a_new_paragraph_takes_the_formatting_but_not_its_history():
    body = story('«<w:pPr><w:ind/><w:pPrChange w:id="7"><w:pPr><w:jc/></w:pPr></w:pPrChange></w:pPr>»AB¶')
    track(body, 1, 1, "\n")
    assert names_under(body.xml, element_at(body.xml, "w:pPr")) == ["ind", "rPr"]
    assert revisions_apply(body, False) == 2
    assert (outline(body), names_under(body.xml, element_at(body.xml, "w:pPr"))) == ("AB¶", ["jc"])


def test_replacing_nothing_by_nothing_changes_nothing():
    body = story("AB¶")
    assert (track(body, 1, 1, ""), body.xml.revision) == ([], 0)


@pytest.mark.parametrize(
    ("date", "written"),
    [
        ("2024-05-01T12:00:00+02:00", "2024-05-01T10:00:00Z"),
        ("2024-05-01T12:00:00.5Z", "2024-05-01T12:00:00.500000Z"),
        ("2024-05-01T12:00:00.000Z", "2024-05-01T12:00:00Z"),
        ("2024-05-01T12:00:00.0000001Z", "2024-05-01T12:00:00.000000Z"),
        ("0001-01-01T01:00:00+01:00", "0001-01-01T00:00:00Z"),
        ("9999-12-31T23:59:59.999999Z", "9999-12-31T23:59:59.999999Z"),
    ],
)
def test_a_revision_carries_its_author_and_its_date_in_utc(date, written):
    body = story("¶")
    track(body, 0, 0, "X", " <Zoë> ", date)
    assert f'w:author=" &lt;Zoë&gt; " w:date="{written}" w:id="0"' in body.xml.document_text()


def commented_paragraph(text="a"):
    return commented(paragraph(anchored(1, text)), comment(1))


# Each call that takes a date, and the part of what it changes or makes where the date is written.
DATE_TAKERS = {
    "revisions_replace": (
        lambda package, date: revisions_replace(main_story(package), main_story(package).range(0, 1), "X", "Ann", date),
        "document",
    ),
    "revisions_format": (
        lambda package, date: revisions_format(
            main_story(package), element_at(package.xml(package.main_part), "w:r"), markup(BOLD), "Ann", date
        ),
        "document",
    ),
    "compare": (lambda package, date: compare(package, commented_paragraph("b"), "Ann", date), "document"),
    "NativeComments.add": (
        lambda package, date: NativeComments(package).add(main_story(package).find("a"), "c", "Ann", date=date),
        "comments",
    ),
    "NativeComment.reply": (
        lambda package, date: NativeComments(package).get(1).reply("c", "Ann", date=date),
        "comments",
    ),
}


@pytest.mark.parametrize("taker", DATE_TAKERS)
@pytest.mark.parametrize(
    "date",
    ["1999-12-31T23:59:60Z", "2024-05-01T12:00:60+02:00", "0001-01-01T00:30:00+01:00", "9999-12-31T23:30:00-01:00"],
)
def test_a_date_that_a_document_cannot_hold_changes_nothing(taker, date):
    package = commented_paragraph()
    before = package.bytes()
    span = main_story(package).range(0, 1)
    with refused(ValueError, "date is outside the range of Word dates"):
        DATE_TAKERS[taker][0](package, date)
    assert package.bytes() == before
    assert span.text == "a"  # A range stays valid as long as its tree is unchanged.


@pytest.mark.parametrize("taker", DATE_TAKERS)
@pytest.mark.parametrize("date", ["0001-01-01T00:00:00Z", "9999-12-31T23:59:59.999999Z"])
def test_the_first_and_the_last_instant_of_word_dates_are_written(taker, date):
    package = commented_paragraph()
    call, part = DATE_TAKERS[taker]
    made = call(package, date)
    written = made if taker == "compare" else package
    assert f'w:date="{date}"'.encode() in unzipped(written.bytes())[f"word/{part}.xml"]


def test_the_date_defaults_to_now():
    body = story("¶")
    before = datetime.datetime.now(datetime.UTC)
    (insertion,) = track(body, 0, 0, "X")
    assert (
        before
        <= datetime.datetime.fromisoformat(body.xml.attribute(insertion, W, "date"))
        <= datetime.datetime.now(datetime.UTC)
    )


@pytest.mark.parametrize(
    ("author", "date", "message"),
    [
        ("", "never", "A nonempty author is required"),
        ("\x01", "2024-05-01T12:00:00", NAIVE),
        ("Ann", "2024-05-01", NAIVE),
        ("\x01", None, "Illegal XML character"),
        ("A" * (2**20 + 1), None, "XML attribute exceeds the 1 MiB limit"),
    ],
    ids=["empty", "naive", "no time", "illegal", "long"],
)
def test_a_bad_author_or_date_changes_nothing(author, date, message):
    body = story("ABC¶")
    with refused(ValueError, message):
        track(body, 1, 2, "X", author, date)
    with refused(ValueError, message):
        revisions_format(body, element_at(body.xml, "w:r"), markup(BOLD), author, date)
    assert body.xml.revision == 0


def test_the_span_must_be_writable_fresh_and_inside_the_story():
    body = story("AB¶CD¶")
    paragraph = NativeStory(body.xml, element_at(body.xml, "w:p"))
    with refused(NotImplementedError, "Original text view is read-only"):
        revisions_replace(body, NativeStory(body.xml, body.element_id, "original").range(0, 1), "X", "Ann")
    with refused(ValueError, OUTSIDE):
        revisions_replace(body, story("AB¶CD¶").range(0, 1), "X", "Ann")
    with refused(ValueError, OUTSIDE):
        revisions_replace(paragraph, body.find("C"), "X", "Ann")
    with refused(
        NotImplementedError, "Tracked paragraph creation requires a containing Story, not paragraph-only scope"
    ):
        track(paragraph, 0, 1, "X\nY")

    span = paragraph.range(0, 1)
    revisions_replace(body, span, "X\nY", "Ann")
    assert (outline(body), body.xml.revision) == ("[-A][+X]+¶[+Y]B¶CD¶", 1)
    with refused(ReferenceError, "Text range is stale; find or select it again"):
        revisions_replace(body, span, "X", "Ann")


@pytest.mark.parametrize(
    ("content", "target", "properties", "children", "current", "earlier"),
    [
        ("<w:r><w:t>A</w:t></w:r>", "w:r", BOLD, "rPr t", "b rPrChange", ""),
        ("<w:r> <w:rPr><w:i/></w:rPr></w:r>", "w:r", "<w:rPr><w:sz/><w:b/></w:rPr>", "text rPr", "b sz rPrChange", "i"),
        ("<w:r/>", "w:p", INDENTED, "pPr r", "ind pPrChange", ""),
        ("<w:pPr><w:jc/><w:rPr/><w:sectPr/></w:pPr>", "w:p", INDENTED, "pPr", "ind rPr sectPr pPrChange", "jc"),
    ],
)
def test_tracked_formatting(content, target, properties, children, current, earlier):
    body = story(f"«{content}»¶")
    xml, node = body.xml, element_at(body.xml, target)
    change = revisions_format(body, node, markup(properties), "Ann")
    assert [" ".join(names_under(xml, holder)) for holder in (node, *revision_properties(xml, change))] == [
        children,
        current,
        earlier,
    ]
    assert xml.attribute(change, W, "author") == "Ann"


@pytest.mark.parametrize(
    ("notation", "target", "properties", "kind", "message"),
    [
        ("A¶", "w:t", BOLD, ValueError, "Formatting target requires a run or paragraph"),
        ("[+A]¶", "w:r", BOLD, NotImplementedError, "Formatting requires an ordinary paragraph"),
        (
            "«<w:sdt><w:p/></w:sdt>»",
            "w:p",
            INDENTED,
            NotImplementedError,
            "Editing inside fields, content controls or other opaque containers is unsupported",
        ),
        ("A¶", "w:r", INDENTED, ValueError, "Expected w:rPr properties"),
        (
            "A¶",
            "w:p",
            "<w:pPr><w:sectPr/></w:pPr>",
            ValueError,
            "Supply paragraph base properties only; paragraph-mark and section properties are retained",
        ),
        ("«<w:pPr/><w:pPr/>»¶", "w:p", INDENTED, ValueError, "Multiple pPr elements"),
        ("A¶", "w:r", "<w:rPr><w:rPrChange/></w:rPr>", NotImplementedError, NESTED),
        ("«<w:r><w:rPr><w:rPrChange/></w:rPr></w:r>»¶", "w:r", BOLD, NotImplementedError, NESTED),
        ("A-¶¶", "w:p", INDENTED, NotImplementedError, NESTED),
        (
            "A¶",
            "w:r",
            "<w:rPr><w:jc/></w:rPr>",
            ValueError,
            "w:jc has no unambiguous slot in w:CT_RPr/w:rPr; supply index=",
        ),
    ],
)
def test_refused_formatting_changes_nothing(notation, target, properties, kind, message):
    body = story(notation)
    with refused(kind, message):
        revisions_format(body, element_at(body.xml, target), markup(properties), "Ann")
    assert body.xml.revision == 0


def test_formatting_stays_inside_its_story():
    xml = story("¶A¶").xml
    with refused(ValueError, OUTSIDE):
        revisions_format(NativeStory(xml, element_at(xml, "w:p")), element_at(xml, "w:r"), markup(BOLD), "Ann")
