"""A story remembers where its rows stand between calls. Whatever edits a tree meets, and through whichever handle,
every story call answers what a tree read afresh from the same bytes answers, and what its own text says."""

import random

import pytest
from hypothesis import given, settings, strategies as st
from support import word
from support.markup import W, markup
from support.packages import main_story, package_of

from tavix._core import (
    NativeBookmarks,
    NativeComments,
    NativeFootnotes,
    NativeStory,
    Package,
    join_pair,
    reorder_children,
    revision_apply,
    revision_ids,
    revisions_format,
    revisions_replace,
    split,
)

DATE = "2024-05-06T07:08:09Z"
REFUSALS = (ValueError, NotImplementedError, KeyError, IndexError, ReferenceError)
MARKERS = {
    "bookmarkStart",
    "bookmarkEnd",
    "commentRangeStart",
    "commentRangeEnd",
    "commentReference",
    "footnoteReference",
}
BODY = word.blocks(
    "the seller shall deliver",
    word.paragraph("goods ", word.inserted("within"), " thirty ", word.deleted("forty"), " days"),
    word.paragraph("a hidden mark", properties=word.tracked_mark("del")),
    "joined to it",
    word.paragraph("an added mark", properties=word.tracked_mark("ins")),
    word.table(["cell one", "cell two"], [word.blocks("in a row", "below it"), ""]),
    word.paragraph(word.bookmark("marked", id=7), " and ", word.simple_field("PAGE", "3")),
    "<w:sdt><w:sdtContent><w:p><w:r><w:t>opaque</w:t></w:r></w:p></w:sdtContent></w:sdt>",
    word.paragraph(word.hyperlink("linked"), " text", "<w:r><w:br/></w:r>", word.field("PAGE", "3"), " on"),
    "the seller pays",
)
INSERTED = [
    word.paragraph("new seller"),
    word.paragraph("hidden new", properties=word.tracked_mark("del")),
    word.paragraph(word.inserted("tracked seller")),
    word.table(["new cell"]),
    "<w:sdt><w:sdtContent/></w:sdt>",
    "<w:sectPr/>",
]
TEXTS = ["", "x", "vendor", "two words", "a\nb", "seller"]
STRICT = "http://purl.oclc.org/ooxml/wordprocessingml/main"


class Document:
    """A package under random edits, with a source of random choices."""

    def __init__(self, seed):
        self.package = package_of(BODY)
        self.random = random.Random(seed)

    @property
    def xml(self):
        # A new handle each time: edits through any handle of the tree count.
        return self.package.xml(self.package.main_part)

    def stories(self, package=None):
        """Stories of one tree in a fixed order: document, body and cells, in both views."""
        xml = (package or self.package).xml((package or self.package).main_part)
        kinds = {(W, "body"), (W, "tc"), (W, "tbl")}
        containers = [xml.root, *(id for id in xml.element_ids() if xml.qname(id) in kinds)]
        # One paragraph of the body stands for the stories of a single paragraph.
        containers += [id for id in xml.element_ids() if xml.qname(id) == (W, "p")][1:2]
        return [NativeStory(xml, id, view) for id in containers for view in ("current", "original")]

    def named(self, *locals_):
        xml = self.xml
        return [id for id in xml.element_ids() if xml.qname(id)[0] == W and xml.qname(id)[1] in locals_]

    def choice(self, items):
        return self.random.choice(items) if items else None

    def span(self, story=None):
        story = story or main_story(self.package)
        length = len(story.text)
        start = self.random.randint(0, length)
        return story.range(start, min(length, start + self.random.randint(0, 8)))

    def edit(self):
        getattr(self, self.choice([name for name in dir(self) if name.startswith("edit_")]))()

    def edit_replace(self):
        self.span().replace(self.choice(TEXTS))

    def edit_replace_found(self):
        story = main_story(self.package)
        found = story.find("seller", self.random.randint(-40, 40))
        if found is not None:
            found.replace("vendor")

    def edit_tracked(self):
        story = main_story(self.package)
        revisions_replace(story, self.span(story), self.choice(TEXTS), "Ann", DATE)

    def edit_format(self):
        if target := self.choice(self.named("r", "p")):
            revisions_format(main_story(self.package), target, markup("<w:rPr><w:b/></w:rPr>"), "Ann", DATE)

    def edit_insert(self):
        if parent := self.choice(self.named("body", "tc")):
            index = self.random.randint(0, self.xml.child_count(parent))
            self.xml.insert_xml(parent, index, self.choice(INSERTED).encode())

    def edit_delete(self):
        if target := self.choice(self.named("p", "r", "tbl", "ins", "del", "tr", "sdt")):
            self.xml.delete(target)

    def edit_set_text(self, count=1):
        for _ in range(count):
            if target := self.choice(self.named("t", "delText")):
                self.xml.set_text(target, self.choice(TEXTS[1:]))

    def edit_many_texts(self):
        self.edit_set_text(count=80)

    def edit_rename(self):
        renames = [("p", "sdt"), ("sdt", "p"), ("tbl", "p"), ("t", "delText"), ("delText", "t"), ("ins", "del")]
        # Containers and story elements too, and names that keep their local name in another namespace.
        renames += [("tc", "p"), ("p", "tc"), ("tr", "sdt"), ("body", "p"), ("sectPr", "p"), ("pPr", "rPr")]
        old, new = self.choice(renames)
        if target := self.choice(self.named(old)):
            self.xml.rename(target, self.choice([W, W, STRICT]), new, "s" if self.random.random() < 0.3 else None)

    def edit_loose(self):
        # Text and comments straight in a container, which no row shows.
        if parent := self.choice(self.named("body", "tc", "sdtContent")):
            index = self.random.randint(0, self.xml.child_count(parent))
            if self.random.random() < 0.5:
                self.xml.insert_text(parent, index, self.choice(["loose", " "]))
            else:
                self.xml.insert_comment(parent, index, "note")

    def edit_attribute(self):
        if target := self.choice(self.named("br", "fldChar")):
            local = "type" if self.xml.qname(target)[1] == "br" else "fldCharType"
            self.xml.set_attribute(target, W, local, self.choice(["page", "textWrapping", "begin", "end"]))

    def edit_opaque_content(self):
        if parent := self.choice(self.named("sdtContent")):
            self.xml.insert_xml(parent, 0, word.blocks("inside", word.table(["hidden cell"])).encode())

    def edit_copy(self):
        if (target := self.choice(self.named("p", "tbl", "sdt"))) and (parent := self.choice(self.named("body", "tc"))):
            self.xml.copy(target, parent, self.random.randint(0, self.xml.child_count(parent)))

    def edit_replace_node(self):
        if target := self.choice(self.named("p", "tbl", "sdt", "r")):
            self.xml.replace_node(target, markup(self.choice(INSERTED + [word.run("swapped")])))

    def edit_move(self):
        moved, parent = self.choice(self.named("p", "r")), self.choice(self.named("body", "tc", "p"))
        if moved is not None and parent is not None:
            self.xml.move_node(moved, parent, self.random.randint(0, self.xml.child_count(parent)))

    def edit_mark(self):
        if target := self.choice(self.named("pPr")):
            self.xml.insert_xml(target, 0, word.tracked_mark(self.choice(["ins", "del"])).encode())

    def edit_comment(self):
        NativeComments(self.package).add(self.span(), "Which?", "Ann", date=DATE)

    def edit_footnote(self):
        NativeFootnotes(self.package).add(self.span(), [markup(word.paragraph("a note"))])

    def edit_bookmark(self):
        NativeBookmarks(main_story(self.package)).add(self.span(), f"mark{self.random.randint(0, 99)}")

    def edit_apply(self):
        if revision := self.choice(revision_ids(main_story(self.package))):
            revision_apply(self.xml, revision, self.random.random() < 0.5)

    def edit_split(self):
        if target := self.choice(self.named("p")):
            split(self.xml, target, self.random.randint(0, 6))

    def edit_join(self):
        if target := self.choice(self.named("p")):
            following = self.xml.element_children(self.xml.parent(target))
            after = following.index(target) + 1
            if after < len(following):
                join_pair(self.xml, target, following[after])


def outcome(call):
    try:
        return call()
    except REFUSALS as error:
        return type(error).__name__, error.args


def offsets(found):
    return found if found is None or isinstance(found, tuple) else (found.start, found.end)


def answers(story, probes):
    """What a story says to `probes`, with node ids given as places in document order."""
    xml = story.xml
    order = {id: index for index, id in enumerate(xml.element_ids())}
    text = story.text
    literals, starts, spans = probes(text)
    markers = [id for id in xml.element_ids() if xml.qname(id)[0] == W and xml.qname(id)[1] in MARKERS]
    return {
        "text": text,
        "found": [offsets(outcome(lambda: story.find(literal, start))) for literal in literals for start in starts],
        "ranges": [outcome(lambda: story.range(*span).text) for span in spans],
        "paragraphs": [outcome(lambda: order[story.range(*span).paragraph_id]) for span in spans],
        "positions": [outcome(lambda: story.position(id)) for id in markers],
        "revisions": [order[id] for id in revision_ids(story)],
    }


def expected_finds(text, literals, starts):
    """What `str.find` says, with the start counted from the end when it is negative."""
    results = []
    for literal in literals:
        for start in starts:
            at = text.find(literal, max(len(text) + start, 0) if start < 0 else start)
            results.append(None if at < 0 else (at, at + len(literal)))
    return results


def check(document):
    fresh = Package(document.package.bytes())
    for ours, theirs in zip(document.stories(), document.stories(fresh), strict=True):
        chooser = random.Random(document.random.random())

        def probes(text):
            literals = ["seller", "\n", "no such text"]
            for _ in range(3):
                start = chooser.randint(0, max(len(text) - 1, 0))
                literals.append(text[start : start + chooser.randint(1, 6)] or "x")
            starts = [0, chooser.randint(0, len(text) + 2), -chooser.randint(1, len(text) + 2), len(text) + 5]
            spans = [sorted((chooser.randint(0, len(text)), chooser.randint(0, len(text)))) for _ in range(4)]
            spans += [(0, len(text)), (len(text), len(text) + 1)]
            return literals, starts, spans

        state = chooser.getstate()
        mine = answers(ours, probes)
        chooser.setstate(state)
        reference = answers(theirs, probes)
        assert mine == reference
        chooser.setstate(state)
        literals, starts, spans = probes(mine["text"])
        assert mine["found"] == expected_finds(mine["text"], literals, starts)
        text = mine["text"]
        assert mine["ranges"] == [
            text[start:end] if end <= len(text) else ("ValueError", ("Range positions are outside the story",))
            for start, end in spans
        ]


@settings(max_examples=40)
@given(st.integers(0, 2**32), st.lists(st.integers(1, 3), min_size=1, max_size=12))
def test_story_calls_after_random_edits_answer_as_a_fresh_reading(seed, bursts):
    edit_in_bursts(Document(seed), bursts)


def edit_in_bursts(document, bursts):
    """Checks the document's stories before the edits and after each burst of them."""
    check(document)
    for burst in bursts:
        for _ in range(burst):
            outcome(document.edit)
        check(document)


class LongDocument(Document):
    """A body of a few hundred rows, whose blocks come, go and move, read through its main story."""

    def __init__(self, seed):
        super().__init__(seed)
        self.package = package_of(BODY * 24)

    def stories(self, package=None):
        return [main_story(package or self.package, view) for view in ("current", "original")]

    def edit_move_block(self):
        (body,) = self.named("body")
        if moved := self.choice(self.xml.element_children(body)):
            self.xml.move_node(moved, body, self.random.randint(0, self.xml.child_count(body)))

    def edit_insert_many(self):
        (body,) = self.named("body")
        index = self.random.randint(0, self.xml.child_count(body))
        self.xml.insert_xml(body, index, word.blocks(*["added"] * self.random.randint(1, 300)).encode())


@settings(max_examples=15)
@given(st.integers(0, 2**32), st.lists(st.integers(1, 6), min_size=1, max_size=8))
def test_a_long_story_whose_blocks_come_go_and_move_answers_as_a_fresh_reading(seed, bursts):
    edit_in_bursts(LongDocument(seed), bursts)


def sectioned(between):
    """A long story whose paragraph with a deleted mark joins the next, unless `between` stands between them."""
    hidden = word.paragraph("a hidden mark", properties=word.tracked_mark("del"))
    return package_of(word.blocks(*["filler"] * 40, hidden) + between + word.blocks("joined"))


@pytest.mark.parametrize(
    "between, edit, joined",
    [
        ("<w:sectPr/>", lambda xml, body, moved: xml.delete(moved), True),
        ("<w:sectPr/>", lambda xml, body, moved: xml.move_node(moved, body, xml.child_count(body)), True),
        ("<w:sectPr/>", lambda xml, body, moved: reorder_children(xml, body), True),
        ("<w:tbl/>", lambda xml, body, moved: xml.delete(moved), True),
        ("", lambda xml, body, _: xml.insert_xml(body, xml.child_count(body) - 1, b"<w:sectPr/>"), False),
        ("", lambda xml, body, _: xml.insert_xml(body, xml.child_count(body) - 1, b"<w:tbl/>"), False),
    ],
    ids=["deleted", "moved", "reordered", "empty table deleted", "inserted", "empty table inserted"],
)
def test_a_story_follows_a_child_that_shows_no_row_coming_and_going(between, edit, joined):
    package = sectioned(between)
    story = main_story(package)
    for _ in range(3):
        assert story.find("absent") is None
    assert story.text.endswith("a hidden markjoined" if not between else "a hidden mark\njoined")
    xml = story.xml
    (body,) = xml.element_children(xml.root)
    edit(xml, body, xml.element_children(body)[-2])
    text = "filler\n" * 40 + ("a hidden markjoined" if joined else "a hidden mark\njoined")
    assert (story.text, story.find("joined").start) == (text, text.index("joined"))
    assert main_story(Package(package.bytes())).text == text


@pytest.mark.parametrize("nested", [False, True], ids=["the document's body", "a body in a body"])
def test_a_body_that_moves_in_its_story_takes_its_rows_along(nested):
    inner = word.blocks(*[f"inside {index}" for index in range(30)])
    if nested:
        package = package_of(word.blocks("first") + f"<w:body>{inner}</w:body>" + word.blocks("last"))
        xml = package.xml(package.main_part)
        (story_id,) = xml.element_children(xml.root)
    else:
        package = package_of(inner)
        xml = package.xml(package.main_part)
        story_id = xml.root
        xml.insert_xml(story_id, xml.child_count(story_id), word.blocks("last").encode())
    story = NativeStory(xml, story_id)
    for _ in range(4):
        assert story.find("absent") is None
    body = [id for id in xml.element_children(story_id) if xml.qname(id) == (W, "body")][0]
    xml.move_node(body, story_id, xml.child_count(story_id))
    texts = ["first"] * nested + ["last"] + [f"inside {index}" for index in range(30)]
    assert (story.text, story.find("last").start) == ("\n".join(texts), 6 * nested)


def test_a_story_further_behind_than_the_journal_keeps_reads_its_rows_again():
    # A story long enough that reading it through a few times keeps its rows, then more edits between two calls
    # than the tree has nodes, and more than the journal keeps.
    package = package_of(word.blocks("one", *["filler"] * 40, "two"))
    story = main_story(package)
    for _ in range(3):
        assert story.find("absent") is None
    assert story.find("two").start == 4 + 40 * 7
    xml = story.xml
    (text,) = [id for id in xml.element_ids() if xml.qname(id) == (W, "t")][:1]
    for index in range(5000):
        xml.set_text(text, "x" * (index % 7 + 1))
    expected = xml.text(text) + "\nfiller" * 40 + "\ntwo"
    assert (story.find("two").start, story.text) == (len(expected) - 3, expected)


def test_a_replaced_tree_forgets_the_rows_of_the_old_one():
    package = package_of(word.blocks("first", "second"))
    story = main_story(package)
    assert story.find("second").start == 6
    xml = story.xml
    xml.replace(bytes(package_of(word.blocks("only", "then second")).xml(package.main_part).bytes()))
    with pytest.raises(ReferenceError):
        story.find("second")
    assert NativeStory(xml, xml.root).find("second").start == 10


def test_a_story_whose_element_is_gone_is_stale_before_anything_else():
    package = package_of(word.table([word.blocks("first", "second")]))
    xml = package.xml(package.main_part)
    (cell,) = [id for id in xml.element_ids() if xml.qname(id) == (W, "tc")][:1]
    story = NativeStory(xml, cell)
    assert (story.find("second").start, story.range(0, 5).text) == (6, "first")
    xml.delete(xml.parent(xml.parent(cell)))
    for call in (lambda: story.find("second"), lambda: story.find("s", -1), lambda: story.range(5, 1)):
        with pytest.raises(ReferenceError, match="^XML node or document is no longer live$"):
            call()
