"""Comments and footnotes looked up through what each tree keeps: random sequences of calls and raw edits on one
package answer, and save, exactly as a package freshly opened from the same bytes does."""

import random

import pytest
from support import word
from support.comments import ALL_LINKAGE, anchored, comment, commented, durable, extended, extensible
from support.markup import PREFIXES, markup
from support.packages import main_story, package_of

from tavix._core import NativeComments, NativeFootnotes, Package

DATE = "2024-05-01T12:00:00Z"
W = PREFIXES["w"]
W14 = PREFIXES["w14"]
W15 = PREFIXES["w15"]
REFERENCE = '<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id="{}"/></w:r>'


def outcome(call):
    """What a call gives, in terms that do not depend on node ids."""
    try:
        return ("ok", describe(call()))
    except (ValueError, KeyError, NotImplementedError, ReferenceError, IndexError) as error:
        return (type(error).__name__, str(error))


def describe(value):
    if isinstance(value, list):
        return [describe(each) for each in value]
    if hasattr(value, "element_id"):  # A footnote.
        return ("note", value.id, value.text)
    if hasattr(value, "delete_thread"):  # A comment.
        return ("comment", outcome(lambda: value.id), value.author, value.text)
    return value


def children(xml, parent, local):
    return [each for each in xml.element_children(parent) if xml.qname(each) == (W, local)]


def nth(items, number):
    return items[number % len(items)] if items else None


def descendants(xml, local):
    return [each for each in xml.element_ids() if xml.qname(each) == (W, local)]


# Each step is a function of (package, numbers) where `numbers` are the random choices, the same for both
# packages; nodes are found by their place, never by their id.


def comments_part(package):
    return package.xml("/word/comments.xml")


def add_comment(package, numbers):
    words = ["one", "two", "three", "four"]
    story = main_story(package)
    found = story.find(words[numbers[0] % 4], numbers[1] % max(len(story.text), 1))
    return NativeComments(package).add(found, f"Note {numbers[2]}\nmore", "Ann", date=DATE) if found else None


def comment_at(package, numbers):
    items = NativeComments(package).items()
    return nth(items, numbers[0])


def on_comment(method):
    def step(package, numbers):
        found = comment_at(package, numbers)
        return None if found is None else method(found, numbers)

    return step


def set_comment_id(package, numbers):
    xml = comments_part(package)
    target = nth(children(xml, xml.root, "comment"), numbers[0])
    if target is not None:
        xml.set_attribute(target, W, "id", ["0", "1", "2", "7", "x", "+3"][numbers[1] % 6])


def set_key(package, numbers):
    xml = comments_part(package)
    target = nth(descendants(xml, "p"), numbers[0])
    if target is not None:
        xml.set_attribute_ns(target, W14, "paraId", f"{numbers[1] % 6 + 1:08X}", "w14")


def move_comment(package, numbers):
    """Into another comment and out again, or just out: moves that the journal names only by their parents."""
    xml = comments_part(package)
    found = children(xml, xml.root, "comment")
    if len(found) < 2:
        return
    moved, host = nth(found, numbers[0]), nth(found, numbers[0] + 1 + numbers[1] % (len(found) - 1))
    xml.move_node(moved, host, xml.child_count(host))
    if numbers[2] % 2:
        xml.move_node(moved, xml.root, numbers[3] % (xml.child_count(xml.root) + 1))


def lift_nested(package, numbers):
    xml = comments_part(package)
    nested = [each for each in descendants(xml, "comment") if xml.parent(each) != xml.root]
    if nested:
        xml.move_node(nth(nested, numbers[0]), xml.root, numbers[1] % (xml.child_count(xml.root) + 1))


def edit_marker(package, numbers):
    xml = package.xml(package.main_part)
    markers = [
        each
        for each in xml.element_ids()
        if xml.qname(each) in {(W, "commentRangeStart"), (W, "commentRangeEnd"), (W, "commentReference")}
    ]
    target = nth(markers, numbers[0])
    if target is None:
        return
    if numbers[1] % 3 == 0:
        xml.delete(target)
    else:
        xml.set_attribute(target, W, "id", ["0", "1", "5", "y"][numbers[2] % 4])


def set_parent(package, numbers):
    if "/word/commentsExtended.xml" not in package.part_names():
        return
    xml = package.xml("/word/commentsExtended.xml")
    target = nth(xml.element_children(xml.root), numbers[0])
    if target is not None:
        xml.set_attribute(target, W15, "paraIdParent", f"{numbers[1] % 6 + 1:08X}")


COMMENT_STEPS = [
    add_comment,
    lambda package, numbers: NativeComments(package).get(numbers[0] % 8 - 1),
    on_comment(lambda found, numbers: found.reply("Yes", "Bob", date=DATE)),
    on_comment(lambda found, numbers: found.resolve(bool(numbers[1] % 3))),
    on_comment(lambda found, numbers: found.resolved),
    on_comment(lambda found, numbers: found.parent),
    on_comment(lambda found, numbers: found.replies),
    on_comment(lambda found, numbers: found.range.text),
    on_comment(lambda found, numbers: found.delete()),
    on_comment(lambda found, numbers: found.delete_thread()),
    set_comment_id,
    set_key,
    move_comment,
    lift_nested,
    edit_marker,
    set_parent,
]


def notes_part(package):
    return package.xml("/word/footnotes.xml")


def add_note(package, numbers):
    story = main_story(package)
    found = story.find(["one", "two", "three"][numbers[0] % 3], numbers[1] % max(len(story.text), 1))
    blocks = [markup(word.paragraph(f"Note {numbers[2]}"))]
    return NativeFootnotes(package).add(found, blocks) if found else NativeFootnotes(package).create(blocks)


def edit_note(package, numbers):
    if "/word/footnotes.xml" not in package.part_names():
        return
    xml = notes_part(package)
    target = nth(children(xml, xml.root, "footnote"), numbers[0])
    if target is None:
        return
    choice = numbers[1] % 5
    if choice == 0:
        xml.set_attribute(target, W, "id", ["-1", "0", "2", "9", "z"][numbers[2] % 5])
    elif choice == 1:
        xml.set_attribute(target, W, "type", ["normal", "separator", "continuationSeparator", "x"][numbers[2] % 4])
    elif choice == 2:
        xml.remove_attribute(target, W, "type")
    elif choice == 3:
        xml.delete(target)
    else:
        host = nth(children(xml, xml.root, "footnote"), numbers[2])
        if host != target:
            xml.move_node(target, host, 0)
            xml.move_node(target, xml.root, numbers[3] % (xml.child_count(xml.root) + 1))


def edit_reference(package, numbers):
    xml = package.xml(package.main_part)
    target = nth(descendants(xml, "footnoteReference"), numbers[0])
    if target is not None:
        xml.set_attribute(target, W, "id", str(numbers[1] % 6))


NOTE_STEPS = [
    add_note,
    lambda package, numbers: NativeFootnotes(package).create([]),
    lambda package, numbers: NativeFootnotes(package).get(numbers[0] % 8 - 1),
    lambda package, numbers: NativeFootnotes(package).items(),
    lambda package, numbers: nth(NativeFootnotes(package).items(), numbers[0]).delete()
    if NativeFootnotes(package).items()
    else None,
    edit_note,
    edit_reference,
]


def commented_package(linkage):
    body = "".join(word.paragraph("one ", anchored(id, "two"), " three four") for id in range(4))
    comments = "".join(comment(id, f"{id + 1:08X}") for id in range(4))
    if not linkage:
        return commented(body, comments)
    return commented(
        body,
        comments,
        extended="".join(extended(f"{id + 1:08X}", "00000001" if id == 3 else None) for id in range(4)),
        ids="".join(durable(f"{id + 1:08X}", f"{id + 11:08X}") for id in range(4)),
        extensible="".join(extensible(f"{id + 11:08X}") for id in range(4)),
    )


def noted_package():
    body = "".join(word.paragraph("one two", REFERENCE.format(id), " three") for id in (1, 2, 2))
    notes = "".join(f'<w:footnote w:id="{id}">{word.paragraph("Note")}</w:footnote>' for id in (-1, 0, 1, 2))
    return package_of(body, footnotes=f"<w:footnotes>{notes}</w:footnotes>")


def check_sequence(package, steps, seed, length):
    choices = random.Random(seed)
    for _ in range(length):
        step = choices.choice(steps)
        numbers = [choices.randrange(1000) for _ in range(4)]
        fresh = Package(package.bytes())
        ours, theirs = outcome(lambda: step(package, numbers)), outcome(lambda: step(fresh, numbers))
        assert ours == theirs, (step, numbers)
        assert package.bytes() == fresh.bytes(), (step, numbers)


@pytest.mark.parametrize("seed", range(12))
@pytest.mark.parametrize("linkage", [False, True])
def test_comment_calls_and_edits_answer_as_a_fresh_package(seed, linkage):
    check_sequence(commented_package(linkage), COMMENT_STEPS, seed, 40)


@pytest.mark.parametrize("seed", range(12))
def test_footnote_calls_and_edits_answer_as_a_fresh_package(seed):
    check_sequence(noted_package(), NOTE_STEPS, seed, 40)


def test_linkage_parts_without_comments_part_answer_as_a_fresh_package():
    check_sequence(commented(word.paragraph("one two three"), **ALL_LINKAGE), COMMENT_STEPS, 99, 30)
