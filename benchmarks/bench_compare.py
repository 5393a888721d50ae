import io
import random

import docx as python_docx
from harness import SCALING_TARGET, Row, peak_memory, scaling, versus
from support.packages import docx
from support.word import paragraph, run

from tavix._core import Package, compare

VOCABULARY = [f"word{number}" for number in range(2000)]


def document(paragraphs):
    return docx("".join(f"<w:p><w:r><w:t>{' '.join(words)}</w:t></w:r></w:p>" for words in paragraphs))


def text(seed, count, length):
    generator = random.Random(seed)
    return [generator.choices(VOCABULARY, k=length) for _ in range(count)]


def versions(count, share):
    """A document of `count` paragraphs, and the same with one word changed in that share of them."""
    original = text(1, count, 20)
    edited = set(random.Random(2).sample(range(count), round(count * share)))
    revised = [
        [*words[:7], "changed", *words[8:]] if index in edited else words for index, words in enumerate(original)
    ]
    return document(original), document(revised)


def comparison(original, revised):
    return lambda: compare(Package(original), Package(revised), "Reviewer")


def read_text(*documents):
    return [[each.text for each in python_docx.Document(io.BytesIO(data)).paragraphs] for data in documents]


def unrelated(count, length):
    return [document(text(seed, count, length)) for seed in (1, 2)]


def half_bold(length):
    """A paragraph, and the same with every other word in bold."""
    [words] = text(1, 1, length)
    runs = (run(f"{word} ", "<w:b/>" * (index % 2)) for index, word in enumerate(words))
    return docx(paragraph(run(" ".join(words) + " "))), docx(paragraph("".join(runs)))


def memory_for_unrelated(count, length):
    original, revised = unrelated(count, length)
    setup = (
        "from tavix._core import Package, compare; "
        f"pair = Package(data[:{len(original)}]), Package(data[{len(original)}:])"
    )
    return peak_memory(
        f"{setup}; compare(pair[0], pair[0], 'Reviewer')", "compare(*pair, 'Reviewer')", original + revised
    )


def rows():
    pair = versions(10_000, 0.01)
    yield versus(
        "Open and compare 10,000 paragraphs, 1% edited",
        comparison(*pair),
        "python-docx reading both",
        lambda: read_text(*pair),
        1,
        rounds=3,
    )
    yield scaling("Compare 10,000 paragraphs, 1% edited", lambda count: comparison(*versions(count, 0.01)), 10_000)
    yield scaling("Compare 10,000 paragraphs, half edited", lambda count: comparison(*versions(count, 0.5)), 10_000)
    one, many = comparison(*unrelated(1, 20_000)), comparison(*unrelated(200, 100))
    yield versus(
        "Compare unrelated paragraphs of 20,000 words", one, "the same words in 200 paragraphs", many, 1.5, rounds=3
    )
    yield scaling(
        "Compare a paragraph of 20,000 words, half made bold",
        lambda length: comparison(*half_bold(length)),
        20_000,
        rounds=3,
    )
    peaks = memory_for_unrelated(200, 100), memory_for_unrelated(50, 100)
    yield Row("Memory for unrelated texts of 20,000 words", "a quarter of the size", *peaks, SCALING_TARGET, "MiB")
    peaks = memory_for_unrelated(1, 20_000), memory_for_unrelated(1, 5_000)
    yield Row("Memory for unrelated paragraphs of 20,000 words", "a quarter of the size", *peaks, SCALING_TARGET, "MiB")
