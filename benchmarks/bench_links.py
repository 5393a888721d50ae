from contracts import BODY, spans
from harness import scaling
from support.packages import main_story, package_of

from tavix._core import NativeBookmarks, NativeHyperlinks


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


def rows():
    yield scaling("Add 500 bookmarks to 2,000 paragraphs", additions(add_bookmark), 500)
    yield scaling("Add 500 distinct links to 2,000 paragraphs", additions(add_link), 500)
