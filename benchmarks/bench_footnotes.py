from harness import scaling
from support import word
from support.markup import markup
from support.packages import package_of
from support.redlines import main_story

from tavix._core import NativeFootnotes

CLAUSE = "The parties agree as follows."
PARAGRAPHS = 2000


def adding(count):
    blocks = [markup(word.paragraph("As defined above."))]

    def work(package):
        notes, story = NativeFootnotes(package), main_story(package)
        for paragraph in range(0, PARAGRAPHS, PARAGRAPHS // count):
            start = paragraph * (len(CLAUSE) + 1)
            notes.add(story.range(start + 4, start + 11), blocks)

    return work, lambda: package_of(word.paragraph(CLAUSE) * PARAGRAPHS)


def rows():
    yield scaling("Add 500 footnotes", adding, 500)
