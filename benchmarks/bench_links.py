from harness import scaling
from support import word
from support.packages import MAIN, package_of

from tavix._core import NativeBookmarks, NativeHyperlinks, NativeStory

PARAGRAPHS = 2000
CLAUSE = "The parties agree as follows."


def additions(add):
    """Jobs that call `add(package, span, number)` for paragraphs spread evenly over the document."""

    def job_of_size(count):
        def opened():
            package = package_of(word.paragraph(CLAUSE) * PARAGRAPHS)
            xml = package.xml(MAIN)
            return package, NativeStory(xml, xml.root)

        def work(document):
            package, story = document
            for number in range(count):
                start = number * (PARAGRAPHS // count) * (len(CLAUSE) + 1)
                add(package, story.range(start + 4, start + 11), number)

        return work, opened

    return job_of_size


def add_bookmark(package, span, number):
    NativeBookmarks(span.story).add(span, f"Clause{number}")


def add_link(package, span, number):
    NativeHyperlinks(package, span.story).add(span, f"https://example.org/{number}")


def rows():
    yield scaling("Add 500 bookmarks to 2,000 paragraphs", additions(add_bookmark), 500)
    yield scaling("Add 500 distinct links to 2,000 paragraphs", additions(add_link), 500)
