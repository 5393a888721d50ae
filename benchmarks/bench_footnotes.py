from contracts import BODY, spans
from harness import scaling
from support import word
from support.markup import markup
from support.packages import main_story, package_of

from tavix._core import NativeFootnotes


def adding(count):
    blocks = [markup(word.paragraph("As defined above."))]

    def work(package):
        notes, story = NativeFootnotes(package), main_story(package)
        for span in spans(story, count):
            notes.add(span, blocks)

    return work, lambda: package_of(BODY)


def rows():
    yield scaling("Add 500 footnotes", adding, 500)
