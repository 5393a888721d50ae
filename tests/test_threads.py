"""Threads that share packages. `make tsan` runs this file under ThreadSanitizer."""

import collections
import concurrent.futures
import faulthandler
import functools
import json
import subprocess
import sys
import threading

import pytest
from lxml import etree
from support import word
from support.markup import markup, w
from support.packages import MAIN, main_story, package_of, unzipped
from support.redlines import Reading, resolved
from support.validation import package_issues

from tavix import _core
from tavix._core import Package

ROUNDS = 25
WATCHDOG_SECONDS = 240
FILLER = [f"Clause {number} says little, and at some length." for number in range(60)]


@pytest.fixture(autouse=True)
def watchdog():
    """Ends the process with every thread's stack. No Python thread could: a deadlock may hold the GIL."""
    faulthandler.dump_traceback_later(WATCHDOG_SECONDS, exit=True, file=sys.__stderr__)
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1e-5)
    yield
    sys.setswitchinterval(interval)
    faulthandler.cancel_dump_traceback_later()


def race(writers, readers=()):
    """Each on its own thread, calls a writer with every round's number, and a reader until the writers are done."""
    start, done = threading.Barrier(len(writers) + len(readers)), threading.Event()

    def write(writer):
        start.wait()
        for number in range(ROUNDS):
            writer(number)

    def read(reader):
        start.wait()
        reader()
        while not done.wait(0.001):
            reader()

    with concurrent.futures.ThreadPoolExecutor(start.parties) as pool:
        writing = [pool.submit(write, writer) for writer in writers]
        reading = [pool.submit(read, reader) for reader in readers]
        concurrent.futures.wait(writing)
        done.set()
    for outcome in writing + reading:
        outcome.result()


def at(story, literal, edit):
    """Calls `edit` with the range of `literal`, and again for as long as another thread's edit makes that stale."""
    while True:
        try:
            return edit(story.find(literal))
        except ReferenceError:
            pass


def slots(*kinds):
    """Paragraphs such as "(plain 7)": one for each kind of edit and each round."""
    return [f"({kind} {number})" for number in range(ROUNDS) for kind in kinds]


def body_of(package):
    xml = package.xml(MAIN)
    return xml, xml.element_children(xml.root)[0]


def texts(reading):
    return ["".join(text.text for text in paragraph.iter(w("t"))) for paragraph in reading.root.iter(w("p"))]


def looked_up(collection, ident):
    """The comment or note of that id, or None while there is none yet."""
    try:
        return collection.get(ident).text
    except KeyError:
        return None


def test_no_edit_is_lost_among_reads_saves_and_analyses(tmp_path):
    package = package_of(word.blocks(*slots("plain", "other", "tracked", "comment", "note", "link", "mark")))
    story, (xml, body) = main_story(package), body_of(package)
    comments, notes = _core.NativeComments(package), _core.NativeFootnotes(package)
    links, bookmarks = _core.NativeHyperlinks(package, story), _core.NativeBookmarks(story)
    table = _core.Table.add(xml, body, [["head"]], [2000])
    path = tmp_path / "shared.docx"

    def editor(kind, edit):
        return lambda number: at(story, f"({kind} {number})", lambda span: edit(span, f"{kind}_{number}"))

    def save():
        package.save(str(path))
        assert texts(Reading(path.read_bytes()))

    race(
        writers=[
            editor("plain", lambda span, name: span.replace(name)),
            editor("other", lambda span, name: span.replace(name)),
            editor("tracked", lambda span, name: _core.revisions_replace(story, span, name, "Ann")),
            editor("comment", lambda span, name: comments.add(span, name, "Ann").reply("Seen", "Bob")),
            editor("note", lambda span, name: notes.add(span, [markup(word.paragraph(name))])),
            editor("link", lambda span, name: links.add(span, f"https://example.com/{name}")),
            editor("mark", bookmarks.add),
            lambda number: xml.insert_xml(body, 0, word.paragraph(f"node_{number}").encode()),
            lambda number: table.insert_row(1, [f"row_{number}"]),
            lambda number: xml.attach_xml(body, markup(word.paragraph(f"attached_{number}"))),
            lambda number: _core.style_add(package, f"style_{number}", None, "paragraph", None, [], []),
        ],
        readers=[
            save,
            lambda: Package(package.bytes()).xml(MAIN),
            lambda: (story.text, _core.revision_ids(story), xml.bytes(), xml.subtree_bytes(body)),
            lambda: (story.find("_"), story.find("(", -20), story.range(0, 1)),
            lambda: (xml.element_ids(), xml.position(table.node_id), comments.items(), package.relationships(MAIN)),
            lambda: (bookmarks.find("mark_0"), [each.range for each in bookmarks.items()[:3]]),
            lambda: (table.cells(-1), table.cells(0)),
            lambda: (looked_up(comments, 0), looked_up(comments, ROUNDS // 2), looked_up(notes, 1)),
            lambda: _core.analyze(xml),
            lambda: _core.validate_package(package),
        ],
    )

    def names(*kinds):
        return {f"{kind}_{number}" for kind in kinds for number in range(ROUNDS)}

    saved = package.bytes()
    expected = [*names("plain", "other", "tracked", "node", "row", "attached"), *slots("comment", "note", "link", "mark"), "head"]
    assert sorted(texts(Reading(saved))) == sorted(expected)
    entries = unzipped(saved)
    for kind, entry in dict(
        comment="comments.xml", note="footnotes.xml", style="styles.xml", mark="document.xml"
    ).items():
        assert {name for name in names(kind) if name.encode() in entries[f"word/{entry}"]} == names(kind)
    assert {link.target.rpartition("/")[2] for link in links.items()} == names("link")
    assert package_issues(Package(saved)) == []


def story_answers(package):
    """What the calls that read a story's kept rows, and a table's kept shape, say of the body."""
    story, (xml, body) = main_story(package), body_of(package)
    table = _core.Table(xml, next(child for child in xml.element_children(body) if xml.qname(child)[1] == "tbl"))
    first, last = story.find("Clause"), story.find("Clause", len(story.text) // 2)
    return (
        (first.start, first.end, first.text),
        (last.start, last.text),
        story.range(len(story.text) // 2, len(story.text) // 2 + 30).text,
        story.find("no such words"),
        [xml.text(cell) for row in range(len(table.rows)) for cell in table.cells(row)],
    )


def test_many_readers_of_one_tree_answer_as_a_fresh_reading_between_edits():
    package = package_of(word.blocks(*FILLER))
    story, (xml, body) = main_story(package), body_of(package)
    table = _core.Table.add(xml, body, [["head"]], [2000])
    readers = 8
    gate = threading.Barrier(readers + 1)
    seen = [[] for _ in range(readers)]

    def read(reader):
        for _ in range(ROUNDS):
            gate.wait()
            seen[reader].append(story_answers(package))
            gate.wait()

    expected = []
    with concurrent.futures.ThreadPoolExecutor(readers) as pool:
        reading = [pool.submit(read, reader) for reader in range(readers)]
        try:
            for number in range(ROUNDS):
                expected.append(story_answers(Package(package.bytes())))
                gate.wait()
                gate.wait()
                story.find(f"Clause {number} ").replace(f"Clause {number} now says more, ")
                table.insert_row(1, [f"row {number}"])
        except BaseException:
            gate.abort()  # Lets the readers go.
            raise
        for outcome in reading:
            outcome.result()
    assert all(answers == expected for answers in seen)


def test_each_revision_is_resolved_once():
    story = word.story(*FILLER)
    counts = []

    def track(number):
        at(story, "Clause 0", lambda span: _core.revisions_replace(story, story.range(0, 0), "+", "Ann"))

    race([track, track], [lambda: counts.append(_core.revisions_apply(story, True))] * 2)
    assert sum(counts) + _core.revisions_apply(story, True) == 2 * ROUNDS
    assert story.text == "+" * 2 * ROUNDS + "\n".join(FILLER)


def test_opposite_imports():
    def styled(name):
        package = package_of(word.blocks(word.paragraph(word.bookmark(name)), *FILLER))
        xml, body = body_of(package)
        first = xml.element_children(body)[0]
        _core.style_add(package, "Own", None, "paragraph", None, [], []).apply(xml, first)
        _core.numbering_add(package, [_core.Level()]).apply(xml, first)
        return package, (xml, first)

    def copy(source, block, destination, number):
        _core.import_content(source, [block], destination, *body_of(destination))

    def append(package, number):
        xml, body = body_of(package)
        xml.insert_xml(body, 1, word.paragraph("local").encode())

    (left, left_block), (right, right_block) = styled("left"), styled("right")
    race(
        [functools.partial(copy, left, left_block, right), functools.partial(copy, right, right_block, left)] * 2
        + [functools.partial(append, left), functools.partial(append, right)],
        [
            left.bytes,
            right.bytes,
            lambda: _core.validate_package(left),
            lambda: _core.style_items(right),
            # The look-ups read the indexes that the imports read and bring up to date.
            lambda: (_core.style_get(left, "Own"), _core.style_find(right, "Own", None)),
            lambda: (_core.numbering_get(right, 1), _core.numbering_items(left)),
        ],
    )
    for package, own, other in (left, "left", "right"), (right, "right", "left"):
        found = collections.Counter(texts(Reading(package.bytes())))
        assert (found[own], found[other], found["local"]) == (1, 2 * ROUNDS, ROUNDS)
        assert package_issues(package) == []


def test_opposite_comparisons_see_each_document_at_one_moment():
    left, right = (package_of(word.blocks(f"{side} 0", *FILLER, f"{side} 0")) for side in ("left", "right"))
    redlines = []

    def rewrite(package, side, number):
        content = word.blocks(f"{side} {number}", *FILLER, f"{side} {number}")
        package.xml(MAIN).replace(markup(f"<w:document><w:body>{content}</w:body></w:document>"))

    def compare(original, revised, sides, number):
        redlines.append((_core.compare(original, revised, "Ann").bytes(), sides))

    writers = [
        functools.partial(compare, left, right, ("left", "right")),
        functools.partial(compare, right, left, ("right", "left")),
    ]
    turns = iter(range(sys.maxsize))
    race(writers, [lambda: rewrite(left, "left", next(turns)), lambda: rewrite(right, "right", next(turns))])
    for redline, sides in redlines:
        for accept, side in zip((False, True), sides):
            first, *middle, last = texts(resolved(redline, accept))
            assert (first.split()[0], middle, last) == (side, FILLER, first)


def test_opposite_analyses_and_copies():
    left, right = word.story(*FILLER).xml, word.story(*FILLER).xml

    def copier(source, destination):
        paragraph = source.element_children(source.element_children(source.root)[0])[0]
        body = destination.element_children(destination.root)[0]
        return lambda number: source.copy_to(paragraph, destination, body, 0)

    def analyst(xml, other):
        def analyze(number):
            assert (
                json.loads(_core.analyze(xml, dependencies={"FootnotesPart": other, "EndnotesPart": xml}))["issues"]
                == []
            )

        return analyze

    race([copier(left, right), copier(right, left), analyst(left, right), analyst(right, left)])
    assert [_core.count_elements(xml, "w:CT_P/w:p") for xml in (left, right)] == [len(FILLER) + ROUNDS] * 2


def test_a_part_may_be_replaced_while_it_is_read():
    package = package_of(word.blocks(*FILLER))
    content = package.read_part(MAIN)

    def read():
        try:
            assert main_story(package).text == "\n".join(FILLER)
        except ReferenceError:
            pass

    def validate():
        assert package_issues(package) == []

    race([lambda number: package.replace_part(MAIN, content)] * 2, [read, read, validate, package.bytes])


def test_custom_xml_items_follow_edits_of_their_properties_on_other_threads():
    data_store = "http://schemas.openxmlformats.org/officeDocument/2006/customXml"
    package = Package.new()
    package.set_custom_xml("{watched}", b"<d/>")
    properties = package.xml("/customXml/itemProps1.xml")

    def rename(number):
        properties.set_attribute(properties.root, data_store, "itemID", f"{{key {number}}}", "ds")

    def add(number):
        package.set_custom_xml(f"{{key {number}}}", b"<d/>")

    race([rename, add], [package.bytes, properties.bytes])
    # However the calls fell, the items now answer as those of a fresh package do.
    fresh = Package(package.bytes())
    for key in ["{key 24}", "{key 0}", "{watched}"]:
        assert package.set_custom_xml(key, b"<e/>").uri == fresh.set_custom_xml(key, b"<e/>").uri


def test_a_first_analysis_beside_lxml():
    """While lxml parses, libxml2 reads any thread's files through a hook that takes the interpreter lock."""
    package = package_of(word.blocks("text"))
    xml, body = body_of(package)

    class Source:
        def read(self, size):
            race(
                [lambda number: _core.analyze(xml), lambda number: _core.validate_package(package)],
                [lambda: xml.delete(xml.insert_comment(body, 0, "")), package.part_names],
            )
            self.read = lambda size: b""
            return b"<done/>"

    assert etree.parse(Source()).getroot().tag == "done"


EXIT = """
import sys, threading, time
from tavix._core import *

package = Package.new()
xml = package.xml(package.main_part)
story = NativeStory(xml, xml.root)
xml.insert_xml(xml.element_children(xml.root)[0], 0, b'<w:p><w:r><w:t>word</w:t></w:r></w:p>' * 2000)

class Slow:
    def __index__(self):
        time.sleep(0.001)
        return 0

class Lingering:
    def __del__(self, sleep=time.sleep):
        sleep({linger})

def repeat(started):
    while True:
        try:
            {call}
        except ValueError:
            pass
        finally:
            started.set()

lingering = sys.modules["lingering"] = Lingering()
for started in [threading.Event() for _ in range(3)]:
    threading.Thread(target=repeat, args=[started], daemon=True).start()
    started.wait()
"""


@pytest.mark.parametrize(
    "call, linger",
    [
        pytest.param("story.text", 0.2, id="returning"),
        pytest.param("analyze(xml, 'Office97')", 0.2, id="refusing"),
        pytest.param("xml.is_element(Slow())", 0.2, id="converting an argument"),
        pytest.param("validate_package(package)", 0, id="validating"),
        pytest.param("compare(package, package, 'Ann')", 0, id="comparing"),
    ],
)
def test_the_interpreter_may_exit_while_daemon_threads_are_in_a_call(call, linger):
    """A call that ends while the interpreter lingers over its exit finds it closed. Any other meets the C library's."""
    code = EXIT.format(call=call, linger=linger)
    child = subprocess.run(
        [sys.executable, "-P", "-c", code], capture_output=True, text=True, timeout=WATCHDOG_SECONDS / 2
    )
    assert (child.returncode, child.stderr) == (0, "")
