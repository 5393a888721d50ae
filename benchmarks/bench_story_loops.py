"""The loops that users write over a story, since it has no bulk calls: renaming a party everywhere, and the like."""

import io

import docx as python_docx
from harness import Row, peak_memory, scaling, versus
from support import word
from support.markup import W
from support.packages import MAIN, docx, main_story

from tavix._core import NativeComments, Package, revision_apply, revision_ids, revisions_replace, split

CLAUSE = "the seller shall deliver the goods within thirty days"
DATE = "2024-01-02T03:04:05Z"
# Each loop at this many paragraphs against a quarter of them.
PARAGRAPHS = 8000


def contract(count):
    """Clauses of one run each, under the one namespace they use: 32,000 clauses under the declarations that Word
    writes would pass the namespace-context limit once their runs are split."""
    body = word.paragraph(CLAUSE) * count
    return docx(extra={MAIN[1:]: f'<w:document xmlns:w="{W}"><w:body>{body}</w:body></w:document>'.encode()})


def each_occurrence(story, act):
    """Calls `act` with each occurrence of "seller" in turn; it returns the offset to look on from."""
    found = story.find("seller")
    while found is not None:
        found = story.find("seller", act(found))


def renamed(data):
    package = Package(data)
    each_occurrence(main_story(package), lambda found: found.replace("vendor").end)
    return package.bytes()


def peer_renamed(data):
    document = python_docx.Document(io.BytesIO(data))
    for paragraph in document.paragraphs:
        for run in paragraph.runs:
            run.text = run.text.replace("seller", "vendor")
    document.save(io.BytesIO())


def finding(count):
    story = main_story(Package(contract(count)))
    return lambda: each_occurrence(story, lambda found: found.end)


def renaming(count):
    data = contract(count)
    return lambda: renamed(data)


def on_a_fresh_story(act):
    def job(count):
        data = contract(count)
        return act, lambda: Package(data)

    return job


def tracking(package):
    story = main_story(package)

    def track(found):
        # The deleted text is hidden in the current view, where the inserted text takes its place.
        revisions_replace(story, found, "vendor", "Ann", DATE)
        return found.start + len("vendor")

    each_occurrence(story, track)


def commenting(package):
    comments, story = NativeComments(package), main_story(package)

    def comment(found):
        comments.add(found, "Which seller?", "Ann", date=DATE)
        return found.end

    each_occurrence(story, comment)


def tracking_and_accepting(package):
    tracking(package)
    story = main_story(package)
    for revision in revision_ids(story):
        revision_apply(story.xml, revision, True)


def splitting(count):
    """Splits each tenth clause after its first word and reads the word that then starts a paragraph."""

    def work(opened):
        story, paragraphs = opened
        for number, paragraph in enumerate(range(0, count, 10)):
            split(story.xml, paragraphs[paragraph], len("the "))
            start = paragraph * (len(CLAUSE) + 1) + number + len("the ") + 1
            story.range(start, start + len("seller")).text

    def opened():
        story = main_story(Package(contract(count)))
        return story, story.xml.element_children(story.xml.element_children(story.xml.root)[0])

    return work, opened


def index_memory(count):
    """The memory that story calls keep for the tree that the renaming loop leaves, against that tree's own."""
    package = Package(contract(count))
    each_occurrence(main_story(package), lambda found: found.replace("vendor").end)
    data = package.xml(package.main_part).bytes()
    setup = "from tavix._core import NativeStory, Xml\ntree = Xml(data)\nstory = NativeStory(tree, tree.root)"
    ours = peak_memory(setup, "story.find('no such text'), story.range(0, 0)", data)
    theirs = peak_memory("from tavix._core import Xml", "tree = Xml(data)", data)
    return Row(f"Memory of a story's rows after renaming in {count:,} paragraphs", "its tree", ours, theirs, 0.5, "MiB")


def rows():
    data = contract(4000)
    yield versus(
        "Rename a party in 4,000 paragraphs, open and save included",
        lambda: renamed(data),
        "python-docx, run by run",
        lambda: peer_renamed(data),
        0.5,
        rounds=3,
    )
    size = PARAGRAPHS
    yield scaling(f"Find each occurrence in {size:,} paragraphs", finding, size, rounds=3, target=4.5)
    yield scaling(f"Find and replace each in {size:,} paragraphs, open and save", renaming, size, rounds=3, target=4.5)
    yield scaling(f"Track a replacement of each in {size:,} paragraphs", on_a_fresh_story(tracking), size, 3, 4.5)
    yield scaling(f"Comment on each in {size:,} paragraphs", on_a_fresh_story(commenting), size, 3, 4.5)
    yield scaling(
        f"Track each in {size:,} paragraphs, then accept each", on_a_fresh_story(tracking_and_accepting), size, 3, 4.5
    )
    yield scaling(f"Split each tenth of {size:,} paragraphs and read on after it", splitting, size, 3, 4.5)
    yield scaling("Find and replace each in 32,000 paragraphs, open and save", renaming, 4 * size, rounds=3, target=4.5)
    yield index_memory(size)
