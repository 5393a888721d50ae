from harness import scaling
from support.tracked import blocks, story

from tavix._core import revisions_apply, revisions_replace


def accept_all(notation_of):
    def job(count):
        notation = notation_of(count)
        return lambda body: revisions_apply(body, True), lambda: story(notation)

    return job


def long_table(count):
    return "«<w:tbl><w:tblPr/>" + f"<w:tr><w:tc>{blocks('[+new]¶')}</w:tc></w:tr>" * count + "</w:tbl>»"


def replace(body, end, text):
    return revisions_replace(body, body.range(0, end), text, "Ann")


def spanning(count):
    return lambda body: replace(body, 5 * count - 1, "new"), lambda: story("text¶" * count)


def inserting(count):
    return lambda body: replace(body, 1, "new\n" * count), lambda: story("text¶")


def rows():
    yield scaling("Accept 20,000 revisions in a body", accept_all(lambda count: "[-old][+new]¶" * (count // 2)), 20_000)
    yield scaling(
        "Accept 20,000 revisions in one paragraph",
        accept_all(lambda count: "[-old][+new]" * (count // 2) + "¶"),
        20_000,
    )
    yield scaling("Accept 20,000 revisions in a long table", accept_all(long_table), 20_000)
    yield scaling("Accept 20,000 chained deleted marks", accept_all(lambda count: "text-¶" * count + "¶"), 20_000)
    yield scaling("Track a replacement spanning 5,000 paragraphs", spanning, 5_000)
    yield scaling("Track a replacement inserting 5,000 paragraphs", inserting, 5_000)
