"""Footnotes: the part with its separators, creation, references and deletion."""

import pytest
from lxml import etree
from support import refused, word
from support.comments import records, saved
from support.markup import markup, select, w
from support.packages import main_story, package_of, signed
from support.reading import outline
from support.validation import package_issues

from tavix._core import NativeFootnotes, NativeStory, Package

TEXT = word.blocks("one two three")
MARK = '<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteRef/></w:r>' + word.run(" ")
STYLED = '<w:pStyle w:val="FootnoteText"/>'
SPACING = '<w:spacing w:after="0" w:line="240" w:lineRule="auto"/>'
LARGEST = 2**63 - 1


def note(id, kind=None, content="<w:p/>"):
    kind = f'w:type="{kind}"' if kind else ""
    return f'<w:footnote {kind} w:id="{id}">{word.blocks(content)}</w:footnote>'


SEPARATORS = note(-1, "separator") + note(0, "continuationSeparator")


def reference(id):
    return f'<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id="{id}"/></w:r>'


def with_notes(notes, body=TEXT, **parts):
    return package_of(body, footnotes=f"<w:footnotes>{notes}</w:footnotes>", **parts)


def canonical(element):
    return etree.tostring(
        etree.fromstring(markup(element)) if isinstance(element, str) else element, method="c14n", exclusive=True
    )


def test_a_note_is_added_saved_changed_and_removed_without_a_trace():
    def reopened(package):
        assert package_issues(package) == []
        package = Package(package.bytes())
        return package, NativeFootnotes(package)

    package = package_of(TEXT)
    assert NativeFootnotes(package).items() == [] and saved(package, "footnotes") is None
    NativeFootnotes(package).add(
        main_story(package).find("two"), [markup(word.paragraph(line)) for line in ("\u2003 See ", "below. ")]
    )

    package, notes = reopened(package)
    assert [(each.id, each.text) for each in notes.items()] == [(1, "See \nbelow. ")]
    NativeStory(notes.get(1).xml, notes.get(1).element_id).find("below").replace("above")

    package, notes = reopened(package)
    subject = notes.get(1)
    assert subject.text == "See \nabove. "
    assert subject.delete() == 1
    for use in (lambda: subject.id, lambda: subject.text, subject.reference, subject.delete):
        with refused(ReferenceError, "XML node or document is no longer live"):
            use()

    package, notes = reopened(package)
    assert outline(main_story(package).xml, run_end="|") == "one |two| three|"
    assert list(map(canonical, saved(package, "footnotes"))) == [
        canonical(note(id, kind, word.paragraph(f"<w:r><w:{kind}/></w:r>", properties=SPACING)))
        for id, kind in ((-1, "separator"), (0, "continuationSeparator"))
    ]


@pytest.mark.parametrize(
    "notes, listed, added",
    [
        (note(1) + note(2, "normal"), [1, 2], [("separator", "-1"), ("continuationSeparator", "0")]),
        (note(7, "separator") + note(8, "continuationNotice"), [], [("continuationSeparator", "0")]),
        (note(-1) + note(4), [-1, 4], [("separator", "5"), ("continuationSeparator", "0")]),
        (note(-1) + note("00"), [-1, 0], [("separator", "1"), ("continuationSeparator", "2")]),
        (note(0, "separator"), [], [("continuationSeparator", "1")]),
    ],
)
def test_listing_adds_the_missing_separators_under_free_numbers(notes, listed, added):
    package = with_notes(notes)
    present = len(records(package, "footnotes"))
    for _ in range(2):
        assert [each.id for each in NativeFootnotes(package).items()] == listed
    assert [tuple(record.values()) for record in records(package, "footnotes")[present:]] == added


def test_a_signed_package_is_listed_only_if_it_needs_no_repair():
    (only,) = NativeFootnotes(signed(with_notes(SEPARATORS + note(1)))).items()
    for action in (only.delete, NativeFootnotes(signed(with_notes(note(1)))).items):
        with refused(ValueError, "Signed packages are read-only"):
            action()


def test_numbers_that_cannot_be_read_are_passed_over():
    notes = NativeFootnotes(with_notes(SEPARATORS + note("x") + note("09", content="first") + note(9) + note(3)))
    assert notes.get(9).text == "first"
    assert notes.create([]).id == 10
    with refused(KeyError, "No footnote with id 0"):
        notes.get(0)
    with refused(ValueError, "Invalid footnote ID"):
        notes.items()[0].delete()


@pytest.mark.parametrize(
    "blocks, expected",
    [
        ([], word.paragraph(MARK, properties=STYLED)),
        (
            [word.table(["cell"]), word.paragraph("b", properties="<w:keepNext/>")],
            word.paragraph(MARK, properties=STYLED)
            + word.table(["cell"])
            + word.paragraph("b", properties=STYLED + "<w:keepNext/>"),
        ),
        ([word.paragraph(word.bookmark("a"))], word.paragraph(MARK, word.bookmark("a"), properties=STYLED)),
        (
            [word.paragraph("a", properties='<w:pStyle w:val="Own"/>')],
            word.paragraph(MARK, "a", properties='<w:pStyle w:val="Own"/>'),
        ),
    ],
)
def test_a_note_opens_with_its_mark_and_its_paragraphs_are_styled(blocks, expected):
    package = package_of(TEXT)
    created = NativeFootnotes(package).create([markup(block) for block in blocks])
    assert canonical(saved(package, "footnotes")[-1]) == canonical(note(1, content=expected))
    assert canonical(etree.fromstring(created.reference().bytes())) == canonical(reference(1))


def test_only_missing_styles_are_created_on_the_bases_that_exist():
    def styles_after_a_note(*styles):
        written = "".join(f'<w:style w:type="{kind}" w:styleId="{id}"/>' for id, kind in styles)
        package = package_of(TEXT, styles=f"<w:styles>{written}</w:styles>")
        NativeFootnotes(package).create([])
        return [select(style, "@w:type | @w:styleId | .//*/@*") for style in saved(package, "styles")[len(styles) :]]

    assert styles_after_a_note(("Normal", "paragraph")) == [
        ["paragraph", "FootnoteText", "footnote text", "Normal", "0", "240", "auto", "20", "20"],
        ["character", "FootnoteReference", "footnote reference", "superscript"],
    ]
    assert styles_after_a_note(("FootnoteText", "table"), ("DefaultParagraphFont", "character")) == [
        ["character", "FootnoteReference", "footnote reference", "DefaultParagraphFont", "superscript"]
    ]


@pytest.mark.parametrize(
    "content, span, expected",
    [
        (["one two three"], (4, 7), "one two^ three"),
        (["one"], (1, 1), "o^ne"),
        ([], (0, 0), "^"),
        ([word.bookmark("a"), "b"], (0, 1), "[a^]b"),
        (["a", word.field("PAGE", "1"), "b"], (0, 2), "a{PAGE|1}^b"),
    ],
)
def test_the_reference_follows_the_range(content, span, expected):
    package = package_of(word.paragraph(*content))
    NativeFootnotes(package).add(main_story(package).range(*span), [])
    assert outline(main_story(package).xml) == expected


def test_a_refused_note_changes_nothing():
    package = with_notes(note(1), word.blocks("a", "b"), header=f"<w:hdr>{TEXT}</w:hdr>")
    main, header = main_story(package), package.xml("/word/header.xml")
    stale = main.find("a")
    stale.replace("c")
    before = package.bytes()
    for span, blocks, kind, message in [
        (stale, [], ReferenceError, "Text range is stale"),
        (
            NativeStory(main.xml, main.element_id, "original").find("b"),
            [],
            NotImplementedError,
            "Original text view is read-only",
        ),
        (
            NativeStory(header, header.root).find("one"),
            [],
            ValueError,
            "Footnote references belong in the main document story",
        ),
        (main.find("c\nb"), [], NotImplementedError, "Cross-paragraph replacement is unsupported"),
        (main.find("b"), "<w:p/>", TypeError, "'blocks'"),
        (main.find("b"), [markup("<w:p/>"), b"<w:p/>"], ValueError, "prefix"),
        (main.find("b"), [markup(word.paragraph(properties=STYLED * 2))], ValueError, "Multiple pStyle elements"),
    ]:
        with pytest.raises(kind, match=message):
            NativeFootnotes(package).add(span, blocks)
        assert package.bytes() == before


@pytest.mark.parametrize(
    "package, message",
    [
        (with_notes(SEPARATORS + "<w:p/>"), "supply index=$"),
        (with_notes(SEPARATORS + note(LARGEST)), "No available footnote ID"),
        (with_notes(note(0) + note(LARGEST - 1)), "No available footnote ID"),
        (
            package_of(TEXT, styles='<w:styles><w:style w:styleId="DefaultParagraphFont"/></w:styles>'),
            "Base style must have the same kind",
        ),
    ],
)
def test_a_note_is_refused_before_any_style_or_separator_is_added(package, message):
    before = package.bytes()
    with pytest.raises(ValueError, match=message):
        NativeFootnotes(package).create([])
    assert package.bytes() == before


def test_deleting_removes_the_references_of_every_story():
    body = word.paragraph(
        "a",
        reference("01"),
        word.one_run("b", '<w:r><w:footnoteReference w:id="+1"/></w:r>'),
        reference(2),
        reference(11),
    )
    notes = SEPARATORS + note(1) + note(2, content=word.paragraph("c", reference(1)))
    package = with_notes(notes, body, header=f"<w:hdr>{word.paragraph('d', reference(1))}</w:hdr>")
    assert NativeFootnotes(package).get(1).delete() == 4
    outlines = [
        outline(package.xml(f"/word/{name}.xml"), run_end="|").strip() for name in ("document", "header", "footnotes")
    ]
    assert outlines == ["a|b|^|^|", "d|", "c|"]


def test_a_reference_outside_a_run_does_not_take_its_paragraph_along():
    package = with_notes(SEPARATORS + note(1), '<w:p><w:footnoteReference w:id="1"/></w:p>')
    assert NativeFootnotes(package).get(1).delete() == 1
    assert [element.tag for element in saved(package, "document")[0].iter()] == [w("body"), w("p")]


def test_a_reference_in_an_equation_takes_its_run_along():
    math = "http://schemas.openxmlformats.org/officeDocument/2006/math"
    body = f'<w:p><m:oMath xmlns:m="{math}"><m:r><w:rPr/><w:footnoteReference w:id="1"/></m:r></m:oMath></w:p>'
    package = with_notes(SEPARATORS + note(1), body)
    assert NativeFootnotes(package).get(1).delete() == 1
    assert len(saved(package, "document").find(f".//{{{math}}}oMath")) == 0
