from contracts import PARAGRAPHS, spans
from harness import Row, best_times, scaling
from support import word
from support.comments import ALL_LINKAGE, anchored, comment, commented, durable, extended, extensible
from support.packages import main_story

from tavix._core import NativeComments

LOOKUPS = 200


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


def commented_contract(count, keyed=True, linkage=True):
    """A contract of `count` clauses, each with a comment of its own on a word of it. Keyed comments have their
    records in all three linkage parts; others have none, in a package with only an empty commentsExtended part."""
    key = "{:08X}".format
    body = "".join(
        word.paragraph("The parties ", anchored(id, "agree"), " as follows.") for id in range(count)
    )
    comments = "".join(comment(id, key(id + 1) if keyed else None) for id in range(count))
    if not linkage:
        return NativeComments(commented(body, comments))
    if not keyed:
        return NativeComments(commented(body, comments, extended=""))
    return NativeComments(
        commented(
            body,
            comments,
            extended="".join(extended(key(id + 1)) for id in range(count)),
            ids="".join(durable(key(id + 1), key(id + 1)) for id in range(count)),
            extensible="".join(extensible(key(id + 1)) for id in range(count)),
        )
    )


def on_each(count, job, **options):
    """`job(comments, id)` for each comment of a contract of `count` comments."""

    def work(comments):
        for id in range(count):
            job(comments, id)

    return work, lambda: commented_contract(count, **options)


def each_occurrence(count):
    """A comment on each occurrence of a word that `find` gives in a contract of `count` clauses."""

    def work(story_and_comments):
        story, comments = story_and_comments
        found = story.find("agree")
        while found is not None:
            end = found.end
            comments.add(found, "Which ones?", "Ann")
            found = story.find("agree", end)

    def contract_of_size():
        package = commented(word.paragraph("The parties ", word.run("agree", "<w:b/>"), " as follows.") * count)
        return main_story(package), NativeComments(package)

    return work, contract_of_size


def single_lookup(small, large):
    def lookups(count):
        def work(comments):
            for _ in range(LOOKUPS):
                comments.get(count // 2)

        def warmed():
            comments = commented_contract(count)
            work(comments)  # A part is walked while it is asked a few times, and then indexed.
            return comments

        return work, warmed

    return Row(
        f"Look up one comment among {large:,}", f"among {small}", *best_times(lookups(large), lookups(small)), 2
    )


# A job done on each comment of a contract in turn, and how the contract is made.
LOOPS = (
    ("Look up each of 400 comments", NativeComments.get, {}),
    ("Resolve each of 400 comments", lambda comments, id: comments.get(id).resolve(), {}),
    (
        "Resolve each of 400 comments that have no key yet",
        lambda comments, id: comments.get(id).resolve(),
        {"keyed": False},
    ),
    ("Reply to each of 400 comments", lambda comments, id: comments.get(id).reply("Agreed.", "Bob"), {}),
    ("Delete each of 400 comments", lambda comments, id: comments.get(id).delete(), {}),
    (
        "Delete each of 400 comments without linkage parts",
        lambda comments, id: comments.get(id).delete(),
        {"linkage": False},
    ),
)


def rows():
    yield scaling("Add 500 comments", adding, 500)
    yield scaling("Add 500 comments with all linkage parts", lambda count: adding(count, **ALL_LINKAGE), 500)
    yield scaling("Delete a thread of 500 replies", lambda count: deleting(count, 0), 500)
    yield scaling("Delete a chain of 500 replies", lambda count: deleting(count, -1), 500)
    yield scaling(
        "Comment on each clause that find gives, 8,000 clauses", each_occurrence, 8000, rounds=3, target=4.5
    )
    for name, job, options in LOOPS:
        yield scaling(name, lambda count, job=job, options=options: on_each(count, job, **options), 400, target=5)
    yield single_lookup(10, 1000)
