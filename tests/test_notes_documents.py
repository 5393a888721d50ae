"""Comments and footnotes in real documents, against what lxml finds there, and in generated ones."""

import re
import time
import zipfile
from concurrent.futures import ThreadPoolExecutor
from contextlib import suppress

import pytest
from hypothesis import given, settings
from lxml import etree
from support import corpus, generated, refused, word
from support.comments import saved
from support.markup import PREFIXES, markup, select, w
from support.packages import main_story, package_of, unzipped, zipped
from support.validation import package_issues

from tavix._core import NativeComments, NativeFootnotes, Package

EXTENDED = "word/commentsExtended.xml"
DRAFT_W15 = b"http://schemas.microsoft.com/office/word/2010/11/wordml"
PLAIN_TEXT = "w:p/w:r/w:t | w:p/w:hyperlink/w:r/w:t | w:p/w:ins/w:r/w:t"


def entries(path):
    """The corpus has its threads in a namespace that predates the standard one, so they are moved to that."""
    found = unzipped(path.read_bytes())
    if EXTENDED in found:
        found[EXTENDED] = found[EXTENDED].replace(DRAFT_W15, PREFIXES["w15"].encode())
    return found


def opened(path):
    return Package(zipped(entries(path)))


def part(path, name):
    """The root of word/<name>.xml, or an empty one."""
    return etree.fromstring(entries(path).get(f"word/{name}.xml", b"<none/>"))


def notes_in(root):
    return select(root, "w:footnote[not(@w:type) or @w:type='normal']")


def having(name, find):
    """Runs a test for each document in whose part of that name `find` finds something."""

    def has_part(path):
        with zipfile.ZipFile(path) as archive:
            return f"word/{name}.xml" in archive.namelist()

    return corpus.each([path for path in corpus.packages() if has_part(path) and find(part(path, name))])


with_comments = having("comments", lambda root: select(root, "w:comment"))
with_footnotes = having("footnotes", notes_in)


def number(element):
    return int(element.get(w("id")))


def assert_shows(text, element):
    """`text` has the plain runs of `element` in order, with whatever else a story shows between them."""
    pieces = (re.escape((each.text or "").strip()) for each in select(element, PLAIN_TEXT))
    assert re.search(".*?".join(pieces), text, re.DOTALL)


def new_issues(package, path):
    before = package_issues(opened(path))
    return [issue for issue in package_issues(package) if issue not in before]


@with_comments
def test_comments_and_threads_list_as_lxml_finds_them(path):
    elements = select(part(path, "comments"), "w:comment")
    by_key = {key: number(each) for each in elements for key in select(each, "(.//w:p)[last()]/@w14:paraId")}
    records = {by_key.get(select(record, "string(@w15:paraId)")): record for record in part(path, "commentsExtended")}
    parents = {id: by_key.get(select(record, "string(@w15:paraIdParent)")) for id, record in records.items()}

    for comment, element in zip(NativeComments(opened(path)).items(), elements, strict=True):
        id = number(element)
        assert (comment.id, comment.author) == (id, element.get(w("author")))
        assert (comment.parent and comment.parent.id) == parents.get(id)
        assert [reply.id for reply in comment.replies] == [
            each for each in map(number, elements) if parents.get(each) == id
        ]
        assert comment.resolved == (id in records and select(records[id], "@w15:done = '1'"))
        assert_shows(comment.text, element)


@with_comments
def test_comments_are_answered_resolved_and_deleted(path):
    package = opened(path)
    comments, runs = NativeComments(package), select(part(path, "document"), "//w:t/text()")
    for comment in comments.items()[:5]:
        before = package.bytes()
        try:
            assert comment.reply("Agreed.", "Bob").parent.id == comment.id
            comment.resolve()
        except (NotImplementedError, ValueError) as refusal:
            assert re.search("Reply needs one complete anchor|commentExNG has no unambiguous slot", str(refusal))
            assert package.bytes() == before
    assert new_issues(package, path) == []

    while remaining := comments.items():
        remaining[-1].delete_thread()
    main = saved(package, "document")
    assert not select(main, "//w:commentRangeStart | //w:commentRangeEnd | //w:commentReference")
    assert select(main, "//w:t/text()") == runs
    assert new_issues(package, path) == []


@corpus.needs_corpus
def test_threads_in_a_namespace_that_is_not_the_standard_one_are_refused():
    (path,) = (path for path in corpus.packages() if path.stem == "Comment002")
    comment = NativeComments(Package(path.read_bytes())).items()[0]
    with refused(ValueError, "Unexpected WordprocessingCommentsExPart part structure"):
        comment.delete()


@with_footnotes
def test_footnotes_list_as_lxml_finds_them_and_go_with_their_references(path):
    package = opened(path)
    references = select(part(path, "document"), "//w:footnoteReference")
    for note, element in zip(NativeFootnotes(package).items(), notes_in(part(path, "footnotes")), strict=True):
        assert note.id == number(element)
        assert_shows(note.text, element)
        assert note.delete() == list(map(number, references)).count(number(element))
    assert NativeFootnotes(package).create([]).id > 0
    assert new_issues(package, path) == []


@settings(max_examples=300)
@given(generated.replacements(generated.any_content))
def test_any_range_is_annotated_with_its_text_intact_or_refused_without_a_trace(case):
    body, start, end, _ = case
    for annotate in (
        lambda package, span: NativeComments(package).add(span, "", "").range,
        lambda package, span: NativeFootnotes(package).add(span, []) and main_story(package).range(start, end),
    ):
        package = package_of(body)
        story, before = main_story(package), package.bytes()
        text = story.text
        try:
            span = annotate(package, story.range(start, end))
        except NotImplementedError:
            assert package.bytes() == before
        else:
            assert (story.text, span.start, span.end) == (text, start, end)


@pytest.mark.parametrize(
    "collection, arguments, name, reference",
    [
        (NativeComments, ("line\n" * 3000, "Ann"), "comments", "commentReference"),
        (NativeFootnotes, ([markup("<w:p/>")] * 3000,), "footnotes", "footnoteReference"),
    ],
)
def test_a_range_that_another_thread_makes_stale_leaves_nothing_behind(collection, arguments, name, reference):
    def attempt(action):
        with suppress(ReferenceError):
            return action()

    with ThreadPoolExecutor(1) as thread:
        for _ in range(20):
            package = package_of(word.blocks("one", "two " * 5000))
            story = main_story(package)
            target, edited = story.find("one"), story.find("two")
            editing = thread.submit(attempt, lambda: edited.replace("2"))
            time.sleep(0)
            added = attempt(lambda: collection(package).add(target, *arguments))
            editing.result()
            assert (
                len(select(saved(package, "document"), f"//w:{reference}"))
                == len(collection(package).items())
                == bool(added)
            )
            assert (saved(package, name) is not None) == bool(added)
