"""What a call costs the first time it is made on a freshly opened tree, and how readers of one tree run side by
side, against the build before the trees kept indexes between calls.

That build is made once from its commit into build/. Each build runs the same workload, `measure`, in processes of
its own, taking turns with the other, so that the two modules never share a process and meet the same noise; each
figure is the least of all its processes. A first call gets a fresh package whose main part is parsed before the
clock starts. A call on one word is given a range that is made after the clock has started: on a fresh tree,
reaching the word is part of the first call, and a call that costs what it touches reaches it cheaply.
"""

import ctypes
import gc
import json
import math
import os
import pathlib
import re
import shutil
import subprocess
import sys
import threading
import time

from harness import Row, time_once
from support import word
from support.comments import anchored, comment
from support.markup import W, markup
from support.packages import MAIN, docx

from tavix import _core as core

BASELINE = "d664266"
SIZES = (5_000, 20_000)
# What a first call may cost over the parse of the part, at the larger size. A call that costs what it touches costs
# as much in a smaller part, whose parse is shorter.
OVER_THE_PARSE = 0.02
THREADED_SIZE = 20_000  # Of the shared tree against trees of their own.
SCALING_SIZE = 5_000  # Of the speed-up over one thread.
# Of each build. A process is fast or slow as a whole, as the machine is, and the least of a few processes may
# miss every fast one. Measured against itself with five, a build missed up to six of the 1.1 targets on the
# calls of a few microseconds, by up to 1.3; with ten, in the same state, none. On a busy machine even ten
# leave a build apart from itself by more than the targets allow.
PROCESSES = 10
REPEATS = 5  # Of each first call in a process, each on a tree of its own.
THREAD_ROUNDS = 5
FINDS = 40  # By each thread.
TABLE_ROWS, TABLE_ROUNDS = 300, 40  # Of the loop that reads each cell of a table and then deletes it.
# One in this many paragraphs has a bookmark, a comment and a footnote, and one in ten of those a tracked insertion.
SPACING = 100
STYLES = 200
LISTS = 20

CLAUSE = "Clause {}: the supplier shall deliver the goods within thirty days."
WORD = (CLAUSE.index("supplier"), CLAUSE.index("supplier") + len("supplier"))  # In the first paragraph.
ABSENT = "no such words"
DATE = "2024-01-02T03:04:05Z"
NOTE = word.paragraph("As defined above.")
NOTE_BLOCKS = [markup(NOTE)]
NEW_PARAGRAPH = f'<w:p xmlns:w="{W}"><w:r><w:t>Added.</w:t></w:r></w:p>'.encode()
PARAGRAPH_PROPERTIES = f'<w:pPr xmlns:w="{W}"><w:jc w:val="center"/></w:pPr>'.encode()
SEPARATORS = (
    '<w:footnote w:type="separator" w:id="-1"><w:p/></w:footnote>'
    '<w:footnote w:type="continuationSeparator" w:id="0"><w:p/></w:footnote>'
)


# The documents


def footnote_reference(id):
    return f'<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id="{id}"/></w:r>'


def clause(number):
    text = CLAUSE.format(number)
    if number % SPACING != SPACING // 2:
        return word.paragraph(text)
    mark = number // SPACING
    inserted = (
        f'<w:ins w:id="{900_000 + mark}" w:author="Ann" w:date="{DATE}">{word.run(" As amended.")}</w:ins>'
        if mark % 10 == 0
        else ""
    )
    return word.paragraph(word.bookmark(anchored(mark, text), id=mark), footnote_reference(mark + 1), inserted)


def table(rows):
    cells = "".join(f"<w:tc>{word.paragraph(f'Cell {column}')}</w:tc>" for column in range(3))
    return "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol/><w:gridCol/><w:gridCol/></w:tblGrid>" + (
        f"<w:tr>{cells}</w:tr>" * rows + "</w:tbl>"
    )


def contract(size):
    """`size` clauses of one run each, a table of a row for each hundred of them in the middle, and styles, lists
    and settings."""
    marks = size // SPACING
    clauses = [clause(number) for number in range(size)]
    clauses.insert(size // 2, table(marks))
    level = '<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/></w:lvl>'
    return docx(
        "".join(clauses) + "<w:sectPr/>",
        styles="<w:styles>"
        + "".join(
            f'<w:style w:type="paragraph" w:styleId="Style{id}"><w:name w:val="style {id}"/></w:style>'
            for id in range(STYLES)
        )
        + "</w:styles>",
        numbering="<w:numbering>"
        + "".join(f'<w:abstractNum w:abstractNumId="{id}">{level}</w:abstractNum>' for id in range(LISTS))
        + "".join(f'<w:num w:numId="{id + 1}"><w:abstractNumId w:val="{id}"/></w:num>' for id in range(LISTS))
        + "</w:numbering>",
        settings='<w:settings><w:zoom w:percent="100"/><w:defaultTabStop w:val="720"/></w:settings>',
        footnotes="<w:footnotes>"
        + SEPARATORS
        + "".join(f'<w:footnote w:id="{id + 1}">{NOTE}</w:footnote>' for id in range(marks))
        + "</w:footnotes>",
        comments=f"<w:comments>{''.join(comment(id) for id in range(marks))}</w:comments>",
    )


# The workload, which runs in a process of each build


class Fresh:
    """A package opened afresh, its main part parsed, and what a call needs of it."""

    def __init__(self, data, size):
        self.size = size
        self.package = core.Package(data)
        self.xml = self.package.xml(MAIN)
        self.story = core.NativeStory(self.xml, self.xml.root)
        self.body = self.xml.element_children(self.xml.root)[0]
        self.first, self.second = self.xml.element_children(self.body)[:2]

    def word(self):
        """A range over a word of the first paragraph."""
        return self.story.range(*WORD)

    def table(self):
        return core.Table(self.xml, self.xml.element_children(self.body)[self.size // 2])


def on_fresh(work, prepare=None):
    """A job: `work(fresh)`, where `prepare(fresh)` runs before the clock starts."""

    def setup(data, size):
        fresh = Fresh(data, size)
        if prepare:
            prepare(fresh)
        return fresh

    return work, setup


def warm_absent(fresh):
    fresh.story.find(ABSENT)


def edited(fresh):
    fresh.xml.set_attribute(fresh.first, W, "rsidR", "00AB12CD", "w")


def middle_table_row(fresh):
    return fresh.table().cells(fresh.size // SPACING // 2)


def note_id(fresh):
    return fresh.size // SPACING // 2


MIDDLE = {}  # By size, an offset half way through the story, which `measure` works out.

# Each first call by its key.
FIRST_CALLS = {
    "parse": (lambda package: package.xml(MAIN), lambda data, size: core.Package(data)),
    "find": on_fresh(lambda fresh: fresh.story.find("supplier")),
    "find and replace": on_fresh(lambda fresh: fresh.story.find("supplier").replace("vendor")),
    "range text": on_fresh(lambda fresh: fresh.story.range(0, 4).text),
    "find absent": on_fresh(lambda fresh: fresh.story.find(ABSENT)),
    "find absent warm": on_fresh(lambda fresh: fresh.story.find(ABSENT), warm_absent),
    "hyperlink": on_fresh(
        lambda fresh: core.NativeHyperlinks(fresh.package, fresh.story).add(fresh.word(), "https://example.com/a")
    ),
    "footnote": on_fresh(lambda fresh: core.NativeFootnotes(fresh.package).add(fresh.word(), NOTE_BLOCKS)),
    "tracked replacement": on_fresh(
        lambda fresh: core.revisions_replace(fresh.story, fresh.word(), "vendor", "Ann", DATE)
    ),
    "comment": on_fresh(
        lambda fresh: core.NativeComments(fresh.package).add(fresh.word(), "Which supplier?", "Ann", date=DATE)
    ),
    "bookmark": on_fresh(lambda fresh: core.NativeBookmarks(fresh.story).add(fresh.word(), "supplier")),
    "attach": on_fresh(lambda fresh: fresh.xml.attach_xml(fresh.body, NEW_PARAGRAPH)),
    "footnote get": on_fresh(lambda fresh: core.NativeFootnotes(fresh.package).get(note_id(fresh) + 1)),
    "comment get": on_fresh(lambda fresh: core.NativeComments(fresh.package).get(note_id(fresh))),
    # Every other public call that a user makes once.
    "NativeStory.text": on_fresh(lambda fresh: fresh.story.text),
    "NativeStory.find from the middle": on_fresh(lambda fresh: fresh.story.find("supplier", MIDDLE[fresh.size])),
    "NativeStory.range(middle, middle + 4).text": on_fresh(
        lambda fresh: fresh.story.range(MIDDLE[fresh.size], MIDDLE[fresh.size] + 4).text
    ),
    "NativeRange.replace": on_fresh(lambda fresh: fresh.word().replace("vendor")),
    "revision_ids": on_fresh(lambda fresh: core.revision_ids(fresh.story)),
    "revisions_apply": on_fresh(lambda fresh: core.revisions_apply(fresh.story, True)),
    "revisions_format": on_fresh(
        lambda fresh: core.revisions_format(fresh.story, fresh.first, PARAGRAPH_PROPERTIES, "Ann", DATE)
    ),
    "split": on_fresh(lambda fresh: core.split(fresh.xml, fresh.first, 6)),
    "join_pair": on_fresh(lambda fresh: core.join_pair(fresh.xml, fresh.first, fresh.second)),
    "style_get": on_fresh(lambda fresh: core.style_get(fresh.package, f"Style{STYLES // 2}")),
    "style_find": on_fresh(lambda fresh: core.style_find(fresh.package, f"style {STYLES // 2}")),
    "numbering_items": on_fresh(lambda fresh: core.numbering_items(fresh.package)),
    "numbering_get": on_fresh(lambda fresh: core.numbering_get(fresh.package, LISTS // 2)),
    "Table(...).cells of its middle row": on_fresh(middle_table_row),
    "NativeBookmarks.items": on_fresh(lambda fresh: core.NativeBookmarks(fresh.story).items()),
    "NativeBookmarks.find": on_fresh(lambda fresh: core.NativeBookmarks(fresh.story).find(f"b{note_id(fresh)}")),
    "NativeHyperlinks.items": on_fresh(lambda fresh: core.NativeHyperlinks(fresh.package, fresh.story).items()),
    "NativeFootnotes.items": on_fresh(lambda fresh: core.NativeFootnotes(fresh.package).items()),
    "NativeComments.items": on_fresh(lambda fresh: core.NativeComments(fresh.package).items()),
    "NativeSettings.get": on_fresh(lambda fresh: core.NativeSettings(fresh.package).get("defaultTabStop")),
    "element_type": on_fresh(lambda fresh: core.element_type(fresh.xml, fresh.first)),
    "Package.bytes after one edit": on_fresh(lambda fresh: fresh.package.bytes(), edited),
}
OTHER_CALLS = list(FIRST_CALLS)[list(FIRST_CALLS).index("NativeStory.text") :]


def last_clause(size):
    return CLAUSE.format(size - 1)[:12]


def wall_time(stories, literal):
    """The milliseconds that one thread for each story takes to find `literal` FINDS times in it, all at once."""
    barrier = threading.Barrier(len(stories) + 1)

    def find(story):
        barrier.wait()
        for _ in range(FINDS):
            story.find(literal)

    threads = [threading.Thread(target=find, args=(story,)) for story in stories]
    for thread in threads:
        thread.start()
    barrier.wait()
    start = time.perf_counter()
    for thread in threads:
        thread.join()
    return (time.perf_counter() - start) * 1000


def threaded(data, size, threads, shared):
    """The least wall time of `threads` readers on warm trees: one tree that they share, or one each."""
    literal = last_clause(size)
    best = math.inf
    for _ in range(THREAD_ROUNDS):
        trees = [Fresh(data, size) for _ in range(1 if shared else threads)]
        stories = [core.NativeStory(tree.xml, tree.xml.root) for tree in trees for _ in range(threads // len(trees))]
        for story in stories:
            story.find(literal)
        best = min(best, wall_time(stories, literal))
    return best


def resident_mib():
    gc.collect()
    ctypes.CDLL(None).malloc_trim(0)
    return int(re.search(r"VmRSS:\s*(\d+)", pathlib.Path("/proc/self/status").read_text())[1]) / 1024


def reading_and_deleting_tables(rounds):
    """The mebibytes by which a tree and what is kept with it grow over `rounds` of attaching a table, finding a
    word in each of its cells and deleting it."""
    fresh = Fresh(contract(SCALING_SIZE), SCALING_SIZE)
    content = markup(table(TABLE_ROWS))
    before = resident_mib()
    for _ in range(rounds):
        added = fresh.xml.attach_xml(fresh.body, content)
        cells = core.Table(fresh.xml, added).cells
        for row in range(TABLE_ROWS):
            for cell in cells(row):
                core.NativeStory(fresh.xml, cell).find("Cell")
        fresh.xml.delete(added)
    return resident_mib() - before


def measure():
    """The least milliseconds of every job, by its key, in this process's build, and the growth of memory."""
    times = {}
    for size in SIZES:
        data = contract(size)
        MIDDLE[size] = len(Fresh(data, size).story.text) // 2
        for key, (work, setup) in FIRST_CALLS.items():
            times[f"{key} {size}"] = min(time_once(work, lambda: setup(data, size)) for _ in range(REPEATS))
    reading_and_deleting_tables(1)  # So that what a process reads once is read before.
    times["tables"] = reading_and_deleting_tables(TABLE_ROUNDS)
    data = contract(THREADED_SIZE)
    times["8 shared"] = threaded(data, THREADED_SIZE, 8, shared=True)
    times["8 own"] = threaded(data, THREADED_SIZE, 8, shared=False)
    data = contract(SCALING_SIZE)
    for threads in (1, 4, 8):
        times[f"{threads} scaling"] = threaded(data, SCALING_SIZE, threads, shared=True)
    return times


# Running both builds

ROOT = pathlib.Path(__file__).resolve().parents[1]
BASELINE_SOURCE = ROOT / "build" / "baseline-src"
BASELINE_BUILD = ROOT / "build" / "baseline"
STAMP = BASELINE_BUILD / "commit"


def run(*command, **options):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **options)


def baseline():
    """The build folder of the baseline commit, which is made the first time."""
    if STAMP.is_file() and STAMP.read_text() == BASELINE:
        return BASELINE_BUILD
    for folder in (BASELINE_SOURCE, BASELINE_BUILD):
        shutil.rmtree(folder, ignore_errors=True)
    BASELINE_SOURCE.mkdir(parents=True)
    archive = subprocess.run(["git", "-C", str(ROOT), "archive", BASELINE], check=True, stdout=subprocess.PIPE)
    run("tar", "-x", "-C", str(BASELINE_SOURCE), input=archive.stdout)
    # The format data are found beside the checkout that is built, which is no longer this one.
    environment = os.environ | {
        "TAVIX_STANDARDS_DIR": str(ROOT / os.environ.get("TAVIX_STANDARDS_DIR", "../shared/standards"))
    }
    run("meson", "setup", str(BASELINE_BUILD), str(BASELINE_SOURCE), env=environment)
    run("ninja", "-C", str(BASELINE_BUILD), "-j", os.environ.get("JOBS", "3"), env=environment)
    STAMP.write_text(BASELINE)
    return BASELINE_BUILD


def measured_in(build):
    path = os.pathsep.join(str(folder) for folder in (build, ROOT / "tests", ROOT / "benchmarks"))
    output = subprocess.run(
        [sys.executable, "-P", __file__],
        env=os.environ | {"PYTHONPATH": path},
        check=True,
        stdout=subprocess.PIPE,
    ).stdout
    return json.loads(output)


def both_builds():
    """The least time of each job in our build and in the baseline's."""
    builds = (pathlib.Path(core.__file__).resolve().parents[1], baseline())
    best = [{}, {}]
    for turn in range(PROCESSES):
        # Each build goes first in every other round, so that neither always runs right after the other.
        for side in (0, 1) if turn % 2 == 0 else (1, 0):
            for key, value in measured_in(builds[side]).items():
                best[side][key] = min(best[side].get(key, math.inf), value)
    return best


def rows():
    ours, theirs = both_builds()
    old = f"{BASELINE}, the build before the indexes"
    micro = {key: value * 1000 for key, value in ours.items()}, {key: value * 1000 for key, value in theirs.items()}

    def against_baseline(name, key, target):
        return Row(name, old, micro[0][key], micro[1][key], target, "µs")

    for size in SIZES:
        of = f" ({size:,} paragraphs)"
        parse = micro[0][f"parse {size}"], micro[1][f"parse {size}"]
        for name, key in [
            ("First find whose hit is in the first paragraph, over the parse of the part", "find"),
            ("First find(...).replace(...) of that word, over the parse", "find and replace"),
        ]:
            target = OVER_THE_PARSE * SIZES[-1] / size
            yield Row(name + of, "the parse of the part", micro[0][f"{key} {size}"], parse[0], target, "µs")
            yield Row(f"  the same on {BASELINE}", "its parse", micro[1][f"{key} {size}"], parse[1], None, "µs")
        yield against_baseline("First range(0, 4).text" + of, f"range text {size}", 1.2)
        absent, warm = f"find absent {size}", f"find absent warm {size}"
        yield Row(
            "First find of an absent word, over the parse" + of,
            f"{BASELINE}, over its parse",
            1000 * ours[absent] / ours[f"parse {size}"],
            1000 * theirs[absent] / theirs[f"parse {size}"],
            1.2,
            "‰",
        )
        yield Row(
            "First find of an absent word, over the same find on the warm tree" + of,
            f"{BASELINE}, over its warm find",
            100 * ours[absent] / ours[warm],
            100 * theirs[absent] / theirs[warm],
            1.2,
            "%",
        )
        for name, key in [
            ("NativeHyperlinks.add", "hyperlink"),
            ("NativeFootnotes.add", "footnote"),
            ("revisions_replace", "tracked replacement"),
            ("NativeComments.add", "comment"),
            ("NativeBookmarks.add", "bookmark"),
        ]:
            yield against_baseline(f"First {name} on one word{of}", f"{key} {size}", 1.1)
        yield against_baseline("First Xml.attach_xml at the end of the body" + of, f"attach {size}", 1.1)
        yield against_baseline("First NativeFootnotes.get" + of, f"footnote get {size}", 1.1)
        yield against_baseline("First NativeComments.get" + of, f"comment get {size}", 1.1)
        yield against_baseline("Once on a fresh package: Package.xml, the parse of the part" + of, f"parse {size}", 1.1)
        for key in OTHER_CALLS:
            yield against_baseline(f"Once on a fresh tree: {key}{of}", f"{key} {size}", 1.1)

    yield Row(
        f"Memory that a tree grows by in {TABLE_ROUNDS} rounds of finding in each cell of a {TABLE_ROWS}-row table "
        "and deleting it",
        BASELINE,
        ours["tables"],
        theirs["tables"],
        None,
        "MiB",
    )
    yield Row(
        f"8 threads finding in one shared tree ({THREADED_SIZE:,} paragraphs)",
        "8 threads each in a tree of its own",
        ours["8 shared"],
        ours["8 own"],
        1.3,
    )
    yield Row(f"  the same on {BASELINE}", "8 threads in trees of their own", theirs["8 shared"], theirs["8 own"], None)
    for threads in (4, 8):
        # The speed-up is the work of all threads done by one, over the time they take; the figure is its inverse.
        serial = [side["1 scaling"] * threads for side in (ours, theirs)]
        yield Row(
            f"{threads} threads finding in one shared tree ({SCALING_SIZE:,} paragraphs), over one thread doing it all "
            "(speed-up at least 0.9 of the baseline's)",
            f"{BASELINE}, over one thread",
            100 * ours[f"{threads} scaling"] / serial[0],
            100 * theirs[f"{threads} scaling"] / serial[1],
            round(1 / 0.9, 2),
            "%",
        )


if __name__ == "__main__":
    json.dump(measure(), sys.stdout)
