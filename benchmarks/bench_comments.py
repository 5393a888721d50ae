from contracts import PARAGRAPHS, spans
from harness import scaling
from support import word
from support.comments import ALL_LINKAGE, commented
from support.packages import main_story

from tavix._core import NativeComments


def contract(**linkage):
    package = commented(
        word.paragraph("The parties ", word.run("agree", "<w:b/>"), " as follows.") * PARAGRAPHS, **linkage
    )
    return NativeComments(package), main_story(package)


def adding(count, **linkage):
    def work(document):
        comments, story = document
        for span in spans(story, count):
            comments.add(span, "Which ones?", "Ann")

    return work, lambda: contract(**linkage)


def deleting(count, answered):
    """`answered` picks the parent of the next reply from the thread so far."""

    def last_reply():
        comments, story = contract(**ALL_LINKAGE)
        thread = [comments.add(story.find("parties"), "Which ones?", "Ann")]
        for _ in range(count):
            thread.append(thread[answered].reply("These.", "Bob"))
        return thread[-1]

    return lambda reply: reply.delete_thread(), last_reply


def rows():
    yield scaling("Add 500 comments", adding, 500)
    yield scaling("Add 500 comments with all linkage parts", lambda count: adding(count, **ALL_LINKAGE), 500)
    yield scaling("Delete a thread of 500 replies", lambda count: deleting(count, 0), 500)
    yield scaling("Delete a chain of 500 replies", lambda count: deleting(count, -1), 500)
