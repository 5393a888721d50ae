"""Listing, adding, referring to and removing bookmarks."""

import concurrent.futures
import contextlib
import threading

import pytest
from hypothesis import given
from lxml import etree
from support import corpus, generated, reading, refused, word
from support.definitions import bare
from support.markup import W, element_at, local_name, w
from support.packages import MAIN, package_of
from support.validation import package_issues

from tavix._core import NativeBookmarks, NativeHyperlinks, NativeStory, Package, Xml

GONE = "XML node or document is no longer live"
READ_ONLY = "Original text view is read-only"
TOUCHES = "Range touches a revision, hyperlink or opaque XML boundary"


def start(id, name="b"):
    return f'<w:bookmarkStart w:id="{id}" w:name="{name}"/>'


def end(id):
    return f'<w:bookmarkEnd w:id="{id}"/>'


def first_paragraph(story):
    return NativeStory(story.xml, element_at(story.xml, "w:p"))


def shown(field):
    return (
        local_name(reading.parsed(field)),
        field.attribute(field.root, W, "instr"),
        "".join(reading.parsed(field).itertext()),
    )


def test_a_bookmark_is_added_saved_referred_to_and_removed():
    package = package_of(word.blocks("Hello big world", "See "))
    xml = package.xml(MAIN)
    story = NativeStory(xml, xml.root)
    added = NativeBookmarks(story).add(story.find("big"), "Size")
    expected = word.inline("Hello ", start(0, "Size"), "big", end(0), " world")
    assert bare(xml, xml.parent(added.element_id)) == f"<w:p>{expected}</w:p>"
    reference = added.reference(switches="\\h")
    xml.attach_element(story.find("See").paragraph_id, reference, reference.root, 1)
    assert package_issues(package) == []

    package = Package(package.bytes())
    xml = package.xml(MAIN)
    found = NativeBookmarks(NativeStory(xml, xml.root)).find("Size")
    assert (found.id, found.name, found.range.start, found.range.text) == (0, "Size", 6, "big")
    found.remove()
    assert reading.outline(xml) == "Hello big world\nSee ( REF Size \\h |big)"
    assert package_issues(package) == []

    assert found.xml.same_state(xml) and found.element_id not in xml.element_ids()
    for use in (lambda: found.name, lambda: found.id, lambda: found.range, found.reference, found.remove):
        with refused(ReferenceError, GONE):
            use()


@pytest.mark.parametrize(
    "content, offsets, outline",
    [
        (["ab"], (1, 1), "a[]b"),
        (["a", word.DRAWING, "b"], (1, 2), f"a[{word.OBJECT}]b"),
        (["a", word.simple_field("F", "12"), "b"], (1, 3), "a[(F|12)]b"),
        (["a", word.simple_field("F", "12"), "b"], (2, 3), "a{F|1[2]}b"),
        (["a", word.field("F", "1"), "b"], (0, 3), "[a{F|1}b]"),
        (["ab", "<w:sdt/>"], (0, 1), "[a]b"),
    ],
)
def test_a_bookmark_encloses_objects_and_fields(content, offsets, outline):
    story = word.story(word.paragraph(*content, properties="<w:keepNext/>"))
    NativeBookmarks(story).add(story.range(*offsets), "a-b.c")
    assert reading.outline(story.xml) == outline


@given(generated.replacements(generated.any_content))
def test_a_bookmark_marks_exactly_its_range_and_changes_no_text(case):
    body, first, last, _ = case
    story = word.story(body)
    text = story.text
    try:
        added = NativeBookmarks(story).add(story.range(first, last), "New").range
        assert (added.start, added.end) == (first, last)
    except NotImplementedError:
        assert story.xml.revision == 0
    assert reading.Content(story.xml).text == text


@pytest.mark.parametrize("markers, id", [(start(0) + end(1) + start(3), 2), (start("+0") + end("005") + end(-1), 1)])
def test_ids_and_names_are_new_to_the_whole_tree(markers, id):
    story = first_paragraph(word.story("text", word.paragraph(markers)))
    bookmarks = NativeBookmarks(story)
    assert (bookmarks.items(), bookmarks.find("b")) == ([], None)
    with refused(ValueError, "Bookmark name already exists"):
        bookmarks.add(story.find("text"), "b")
    assert bookmarks.add(story.find("text"), "B").id == id


@pytest.mark.parametrize(
    "content, name, kind, message",
    [
        ("b", "", ValueError, "Bookmark name requires a nonempty string without whitespace"),
        ("b", "a\xa0b", ValueError, "Bookmark name requires a nonempty string without whitespace"),
        ("b", "a\x01", ValueError, "Illegal XML character"),
        (word.inline("b", "<w:bookmarkStart/>"), "n", ValueError, "Invalid bookmark ID"),
        (word.inline("b", end(" 1")), "n", ValueError, "Invalid bookmark ID"),
        (word.inline("b", end(2**63)), "n", ValueError, "Invalid bookmark ID"),
        (word.inserted("b"), "", NotImplementedError, TOUCHES),
        (word.hyperlink("b"), "n", NotImplementedError, TOUCHES),
        (word.one_run("b", word.field("F", "c")), "n", NotImplementedError, "Boundary is inside protected XML"),
    ],
)
def test_a_refused_bookmark_changes_nothing(content, name, kind, message):
    story = word.story(word.paragraph("xa", content))
    for _ in range(2):  # The first reads the tree, the second what is kept of it.
        with refused(kind, message):
            NativeBookmarks(story).add(story.find("ab"), name)
    assert story.xml.revision == 0


def test_the_range_must_be_fresh_writable_and_in_the_story():
    story = word.story("one", "two")
    original = NativeStory(story.xml, story.element_id, "original")
    stale = story.find("one")
    NativeBookmarks(first_paragraph(story)).add(stale, "First")
    for owner, span, kind, message in [
        (original, stale, NotImplementedError, READ_ONLY),
        (story, stale, ReferenceError, "Text range is stale; find or select it again"),
        (story, original.find("one"), NotImplementedError, READ_ONLY),
        (story, word.story("one", "two").find("one"), ValueError, "Range belongs to another XML tree"),
        (story, story.find("e\nt"), NotImplementedError, "Cross-paragraph replacement is unsupported"),
        (first_paragraph(story), story.find("two"), ValueError, "Target is outside this story"),
    ]:
        with refused(kind, message):
            NativeBookmarks(owner).add(span, "Second")
    with refused(NotImplementedError, READ_ONLY):
        NativeBookmarks(original).find("First").remove()
    assert story.xml.revision == 1


@pytest.mark.parametrize(
    "enclose",
    [
        pytest.param(lambda package, span, name: NativeBookmarks(span.story).add(span, name), id="bookmark"),
        pytest.param(
            lambda package, span, name: NativeHyperlinks(package, span.story).add(span, f"#{name}"), id="link"
        ),
    ],
)
def test_an_edit_by_another_thread_never_shifts_what_is_enclosed(enclose):
    count = 100
    package = package_of(word.blocks(*["filler"] * 5000, *(f"({number})" for number in range(count))))
    xml = package.xml(MAIN)
    story = NativeStory(xml, xml.root)
    shifting = threading.Semaphore(0)

    def shift(span):
        shifting.release()
        with contextlib.suppress(ReferenceError):
            span.replace("-")

    with concurrent.futures.ThreadPoolExecutor(1) as pool:
        for number in range(count):
            span = story.find(f"({number})")
            shifted = pool.submit(shift, story.range(span.start, span.start))
            shifting.acquire()
            with contextlib.suppress(ReferenceError):
                enclose(package, span, f"n{number}")
            shifted.result()
    marked = [(each.name, each.range.text) for each in NativeBookmarks(story).items()]
    linked = [(each.anchor, each.text) for each in NativeHyperlinks(package, story).items()]
    assert all(text == f"({name[1:]})" for name, text in marked + linked)


@pytest.mark.parametrize(
    "body, message",
    [
        (word.paragraph(start(7), "a", start("007", "c"), end(7)), "Ambiguous bookmark ID"),
        (word.paragraph(start(7), "a", end(8)), "Bookmark end is missing from this story"),
        (word.paragraph(start(7), "a", end(7), end("+7")), "Ambiguous bookmark end"),
        (word.paragraph(start(7), "a", end(7), end("x")), "Invalid bookmark ID"),
        (word.paragraph(end(7), "a", start(7)), "Range positions are outside the story"),
        (start(7) + word.paragraph("a", end(7)), "Marker is outside the projected story"),
    ],
)
def test_a_broken_bookmark_is_listed_but_has_no_range_and_stays(body, message):
    bookmark = NativeBookmarks(word.story(body)).find("b")
    for use in (lambda: bookmark.range, bookmark.reference, bookmark.remove):
        with refused(ValueError, message):
            use()
    assert shown(bookmark.reference("")) == ("fldSimple", " REF b ", "")
    assert bookmark.xml.revision == 0


@pytest.mark.parametrize("view, text", [("current", "é new"), ("original", "é old")])
def test_a_reference_shows_the_marked_text_of_its_view(view, text):
    marked = word.bookmark("é ", word.deleted("old"), word.inserted("new"))
    bookmarks = NativeBookmarks(word.story("😀", word.paragraph("a", marked, "z"), view=view))
    assert (
        shown(bookmarks.reference("b1")) == shown(bookmarks.find("b1").reference()) == ("fldSimple", " REF b1 ", text)
    )


def test_a_reference_is_refused_without_one_name_and_one_line():
    nameless = '<w:bookmarkStart w:id="4"/>'
    bookmarks = NativeBookmarks(
        word.story(word.paragraph(nameless, start(1), start(2), start(3, "long")), word.paragraph(end(3)))
    )
    with refused(ValueError, "Bookmark name is missing"):
        bookmarks.items()[0].reference("x")
    with refused(ValueError, "Ambiguous bookmark name"):
        bookmarks.reference("b")
    with refused(KeyError, "No bookmark named Gone"):
        bookmarks.reference("Gone")
    with refused(NotImplementedError, "Paragraph insertion/joining is unsupported; use \\v for a line break"):
        bookmarks.reference("long")


@corpus.needs_corpus
def test_the_bookmarks_of_real_documents_are_those_that_lxml_finds():
    count = 0
    for path in corpus.archives():
        data = corpus.xml_parts(path).get("word/document.xml", b"")
        if b"bookmarkStart" not in data or (root := etree.fromstring(data)).tag != w("document"):
            continue
        expected = [(int(each.get(w("id"))), each.get(w("name"))) for each in root.iter(w("bookmarkStart"))]
        xml = Xml(data)
        assert [(each.id, each.name) for each in NativeBookmarks(NativeStory(xml, xml.root)).items()] == expected, path
        count += len(expected)
    assert count > 0
