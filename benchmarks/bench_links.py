from contracts import BODY, CLAUSE, spans
from harness import scaling
from support import word
from support.markup import markup
from support.packages import main_story, package_of, relationship

from tavix._core import NativeBookmarks, NativeHyperlinks

WORD = (4, 11)  # Where "parties" stands in each clause.


def additions(add):
    """Jobs that call `add(package, span, number)` for paragraphs spread evenly over the document."""

    def job_of_size(count):
        def opened():
            package = package_of(BODY)
            return package, main_story(package)

        def work(document):
            package, story = document
            for number, span in enumerate(spans(story, count)):
                add(package, span, number)

        return work, opened

    return job_of_size


def add_bookmark(package, span, number):
    NativeBookmarks(span.story).add(span, f"Clause{number}")


def add_link(package, span, number):
    NativeHyperlinks(package, span.story).add(span, f"https://example.org/{number}")


def clause_span(story, paragraph):
    start = paragraph * (len(CLAUSE) + 1)
    return story.range(start + WORD[0], start + WORD[1])


def bookmarking(calls):
    """Jobs that bookmark `calls` clauses, or every clause, of a contract of that many clauses."""

    def job_of_size(count):
        def work(story):
            bookmarks = NativeBookmarks(story)
            for paragraph in range(0, count, count // (calls or count)):
                bookmarks.add(clause_span(story, paragraph), f"Clause{paragraph}")

        return work, lambda: main_story(package_of(word.paragraph(CLAUSE) * count))

    return job_of_size


def bookmarked(count):
    """A contract whose every clause is a bookmark."""
    return "".join(word.paragraph(word.bookmark(CLAUSE, id=each)) for each in range(count))


def finding(count):
    def work(story):
        bookmarks = NativeBookmarks(story)
        for number in range(count):
            bookmarks.find(f"b{number}")

    return work, lambda: main_story(package_of(bookmarked(count)))


# A schedule of a dozen rows: more nodes than an index may be behind by and still read them one by one.
SCHEDULE = markup(word.table(*([f"Item {row}"] for row in range(12))))


def scheduling(count):
    """Each tenth clause of a contract of `count` bookmarked clauses adds a schedule at the end of the body, then
    finds its own bookmark."""

    def work(story):
        bookmarks = NativeBookmarks(story)
        body = story.xml.element_children(story.xml.root)[0]
        for number in range(0, count, 10):
            story.xml.attach_xml(body, SCHEDULE)
            bookmarks.find(f"b{number}")

    return work, lambda: main_story(package_of(bookmarked(count) + "<w:sectPr/>"))


def linked(count):
    """A contract whose every clause holds a link to an address of its own."""
    links = (f'<w:hyperlink r:id="link{each}">{word.run(CLAUSE)}</w:hyperlink>' for each in range(count))
    body = "".join(map(word.paragraph, links))
    addresses = (f"https://example.org/{each}" for each in range(count))
    related = [relationship(f"link{each}", "hyperlink", address, "External") for each, address in enumerate(addresses)]
    package = package_of(body, related=related)
    return NativeHyperlinks(package, main_story(package)).items()


def retargeting(calls):
    """Jobs that retarget `calls` links, or every link, of a contract of that many linked clauses. Where `calls` is
    given, a first link is retargeted before the clock starts, so that each timed call costs what a call costs once
    the package has read what it keeps between calls."""

    def job_of_size(count):
        def work(links):
            for number, link in enumerate(links[bool(calls) :: count // (calls or count)]):
                link.target = f"https://example.com/{number}"

        def warmed():
            links = linked(count)
            links[0].target = "https://example.com/first"
            return links

        return work, warmed if calls else lambda: linked(count)

    return job_of_size


def unwrapping(count):
    def work(links):
        for link in links:
            link.remove()

    return work, lambda: linked(count)


def rows():
    yield scaling("Add 500 bookmarks to 2,000 paragraphs", additions(add_bookmark), 500)
    yield scaling("Add 500 distinct links to 2,000 paragraphs", additions(add_link), 500)
    yield scaling("Bookmark each clause of a contract of 1,200", bookmarking(0), 1200, target=5)
    yield scaling("Find each of 1,200 bookmarks by name", finding, 1200, rounds=25, target=5)
    yield scaling("Add a schedule and find a bookmark, for each tenth of 4,800 clauses", scheduling, 4800, target=5)
    yield scaling("Retarget each of 1,200 links", retargeting(0), 1200, target=5)
    yield scaling("Unwrap each of 1,200 links", unwrapping, 1200, target=5)
    yield scaling("Add 50 bookmarks to 4,000 paragraphs", bookmarking(50), 4000, target=2)
    yield scaling("Retarget 50 links of 4,000", retargeting(50), 4000, target=2)
