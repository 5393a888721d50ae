"""Whenever a comparison succeeds, accepting all gives the revised document and rejecting all the original."""

import collections
import itertools

from hypothesis import given, reject, settings, strategies as st
from support import corpus
from support.markup import w
from support.packages import MAIN, docx, unzipped, zipped
from support.redlines import Reading, lawful_redline, table
from support.tracked import blocks
from support.validation import package_issues

from tavix._core import Package

WORDS = ["a", "b", "cat", "é😀", "3.14", ",", ""]
FORMATTED = [
    f'«<w:r><w:rPr><w:{name}/></w:rPr><w:t xml:space="preserve">{text}</w:t></w:r>»'
    for name in "bi"
    for text in ("a", "cat b")
]
BREAKS = ["¶", "¶", "¶¶", "¶«<w:pPr><w:jc w:val='center'/></w:pPr>»", "¶«<w:pPr><w:keepNext/></w:pPr>»"]
FIELDS = [
    "{REF|a}",
    "{PAGE|a}",
    "{REF|cat b}",
    "{REF|}",
    "{IF|{REF|a} b}",
    '«<w:fldSimple w:instr="REF"><w:r><w:t>b</w:t></w:r></w:fldSimple>»',
    *(
        f'«<w:hyperlink w:anchor="{anchor}">{blocks(text)}</w:hyperlink>»'
        for anchor in "xy"
        for text in ("a", FORMATTED[1])
    ),
]
MARKERS = [
    "(a)",
    "«<w:r><w:footnoteReference w:id='1'/></w:r>»",
    "«<w:r><w:t>b</w:t><w:endnoteReference w:id='1'/></w:r>»",
    "«<w:commentRangeStart w:id='1'/>»cat«<w:commentRangeEnd w:id='1'/><w:r><w:commentReference w:id='1'/></w:r>»",
]
OTHERS = ["«<w:r><w:tab/></w:r>»", "«<w:r><w:br/></w:r>»", "«<w:proofErr w:type='spellEnd'/>»"]

FIELD_REFUSALS = [
    "Changed fields are unsupported",
    "Range crosses a field boundary",
    "Range touches a revision, hyperlink or opaque XML boundary",
]


def pieces(*kinds):
    """Lists of pieces of those kinds, most with a space after them."""
    choices = [[piece if "¶" in piece else piece + gap for piece in kind for gap in (" ", " ", "")] for kind in kinds]
    return st.lists(st.one_of(*map(st.sampled_from, choices)), max_size=12)


@st.composite
def versions(draw, content):
    """The paragraphs of one container, before and after a few edits."""
    old = draw(content)
    new = list(old)
    for _ in range(draw(st.integers(1, 3))):
        start = draw(st.integers(0, len(new)))
        new[start : start + draw(st.integers(0, 3))] = draw(content)[:3]
    return "".join(old) + "¶", "".join(new) + "¶"


def document(*containers):
    """One container is the body. Of three, the middle one is the cell of a table between the others."""
    notation = "\0".join(containers)
    for marker in MARKERS:  # Each may stand only once.
        head, found, tail = notation.partition(marker)
        notation = head + found + tail.replace(marker, "")
    return docx(blocks("".join(table(part) if index == 1 else part for index, part in enumerate(notation.split("\0")))))


def check_law(containers, refusals=()):
    try:
        lawful_redline(*(document(*side) for side in zip(*containers)))
    except NotImplementedError as refusal:
        assert str(refusal) in refusals
        reject()


PLAIN = versions(pieces(WORDS, FORMATTED, BREAKS, MARKERS, OTHERS))


@settings(max_examples=200)
@given(PLAIN)
def test_paragraphs_without_fields_are_never_refused(body):
    check_law([body])


@settings(max_examples=60)
@given(PLAIN, PLAIN, PLAIN)
def test_paragraphs_around_and_in_a_table(before, cell, after):
    # Equal paragraphs can be matched across the table, which then seems to have moved.
    check_law([before, cell, after], ["Changed opaque body content or section properties are unsupported"])


@settings(max_examples=200)
@given(versions(pieces(WORDS, FORMATTED, BREAKS, MARKERS, FIELDS)))
def test_paragraphs_with_fields_and_links(body):
    check_law([body], FIELD_REFUSALS)


def common_length(left, right):
    """Of a longest common subsequence."""
    row = [0] * (len(right) + 1)
    for item in left:
        previous, row = row, [0]
        for index, other in enumerate(right):
            row.append(previous[index] + 1 if item == other else max(previous[index + 1], row[-1]))
    return row[-1]


@given(st.text(",;!?", max_size=40), st.text(",;!*", max_size=40))
def test_no_word_is_changed_that_could_be_kept(old, new):
    result = lawful_redline(docx(blocks(f"{old}¶")), docx(blocks(f"{new}¶")))
    deleted = "".join(text.text for text in Reading(result.bytes()).root.iter(w("delText")))
    assert len(old) - len(deleted) == common_length(old, new)


def issues(package):
    return collections.Counter(map(str, package_issues(package)))


def corpus_pairs():
    """Every ordered pair of versions of one document."""
    groups = itertools.groupby(corpus.documents("pairs"), lambda path: path.name.split("-")[0])
    return [pair for _, paths in groups for pair in itertools.permutations(paths, 2)]


def with_body_of(original, revised):
    """Most versions differ in their settings too. This one gets past that refusal."""
    return zipped({**unzipped(original), MAIN[1:]: unzipped(revised)[MAIN[1:]]})


@corpus.needs_corpus
def test_real_documents():
    compared = 0
    for paths in corpus_pairs():
        original, revised = (path.read_bytes() for path in paths)
        for other in (revised, with_body_of(original, revised)):
            try:
                result = lawful_redline(original, other)
            except NotImplementedError:
                continue
            assert not issues(result) - issues(Package(original)), paths
            compared += 1
    assert compared >= 70
