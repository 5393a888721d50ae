from contracts import BODY, spans
from harness import Row, best_times, scaling
from support import word
from support.markup import markup
from support.packages import main_story, package_of

from tavix._core import NativeFootnotes

LOOKUPS = 200
SEPARATORS = (
    '<w:footnote w:type="separator" w:id="-1"><w:p/></w:footnote>'
    '<w:footnote w:type="continuationSeparator" w:id="0"><w:p/></w:footnote>'
)


def adding(count):
    blocks = [markup(word.paragraph("As defined above."))]

    def work(package):
        notes, story = NativeFootnotes(package), main_story(package)
        for span in spans(story, count):
            notes.add(span, blocks)

    return work, lambda: package_of(BODY)


def annotated(count):
    """A contract of `count` clauses, each with a note of its own."""
    reference = '<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id="{}"/></w:r>'
    body = "".join(word.paragraph("The parties agree", reference.format(id), " as follows.") for id in range(1, count + 1))
    notes = "".join(
        f'<w:footnote w:id="{id}">{word.paragraph("As defined above.")}</w:footnote>' for id in range(1, count + 1)
    )
    return package_of(body, footnotes=f"<w:footnotes>{SEPARATORS}{notes}</w:footnotes>")


def on_each(count, job):
    """`job(notes, id)` for each note of a contract of `count` notes."""

    def work(notes):
        for id in range(1, count + 1):
            job(notes, id)

    return work, lambda: NativeFootnotes(annotated(count))


def clause_by_clause(count):
    """A note on each clause of a contract of `count` clauses."""
    blocks = [markup(word.paragraph("As defined above."))]

    def work(package):
        notes, story = NativeFootnotes(package), main_story(package)
        found = story.find("agree")
        while found is not None:
            end = found.end
            notes.add(found, blocks)
            found = story.find("agree", end)

    return work, lambda: package_of(word.paragraph("The parties agree as follows.") * count)


def single_lookup(small, large):
    def lookups(count):
        def work(notes):
            for _ in range(LOOKUPS):
                notes.get(count // 2)

        def warmed():
            notes = NativeFootnotes(annotated(count))
            work(notes)  # A part is walked while it is asked a few times, and then indexed.
            return notes

        return work, warmed

    return Row(f"Look up one footnote among {large:,}", f"among {small}", *best_times(lookups(large), lookups(small)), 2)


def rows():
    yield scaling("Add 500 footnotes", adding, 500)
    yield scaling("Add a footnote to each of 400 clauses", clause_by_clause, 400, target=5)
    yield scaling("Create 400 footnotes", lambda count: on_each(count, lambda notes, id: notes.create([])), 400, target=5)
    yield scaling("Look up each of 400 footnotes", lambda count: on_each(count, NativeFootnotes.get), 400, target=5)
    yield single_lookup(10, 1000)
    yield scaling(
        "Delete each of 400 footnotes", lambda count: on_each(count, lambda notes, id: notes.get(id).delete()), 400, target=5
    )
