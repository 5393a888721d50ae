"""The document to which several benchmarks add things."""

from support import word

CLAUSE = "The parties agree as follows."
PARAGRAPHS = 2000
BODY = word.paragraph(CLAUSE) * PARAGRAPHS


def spans(story, count):
    """The word "parties" in that many paragraphs, spread evenly. Lazy, since an edit makes a range stale."""
    for paragraph in range(0, PARAGRAPHS, PARAGRAPHS // count):
        start = paragraph * (len(CLAUSE) + 1)
        yield story.range(start + 4, start + 11)
