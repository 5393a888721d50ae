from harness import scaling
from support.tracked import blocks, story

from tavix._core import revisions_apply, revisions_format, revisions_replace


# A deleted field begin, with a switch that Word left outside the change.
DELETED_BEGIN = '[-{REF]«<w:r><w:instrText xml:space="preserve"> \\* MERGEFORMAT </w:instrText></w:r>»'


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
    yield scaling(
        "Accept 4,000 deleted fields that never end", accept_all(lambda count: f"a{DELETED_BEGIN}b¶" * count), 4_000
    )
    yield scaling(
        "Accept 4,000 deleted fields, each in the code of the last",
        accept_all(lambda count: DELETED_BEGIN * count + "[-|1}]" * count + "¶"),
        4_000,
    )
    yield scaling("Track a replacement spanning 5,000 paragraphs", spanning, 5_000)
    yield scaling("Track a replacement inserting 5,000 paragraphs", inserting, 5_000)
    yield from more_rows()


CLAUSE = "The parties agree as follows."
BOLD = b'<w:rPr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:b/></w:rPr>'


def contract(count):
    return story((CLAUSE + "¶") * count)


def formatting(calls):
    """Jobs that track bold on `calls` clauses, or on every clause, of a contract of that many clauses."""

    def job_of_size(count):
        def work(body):
            xml = body.xml
            paragraphs = xml.element_children(xml.element_children(xml.root)[0])
            for paragraph in paragraphs[: count : count // (calls or count)]:
                revisions_format(body, xml.element_children(paragraph)[-1], BOLD, "Ann")

        return work, lambda: contract(count)

    return job_of_size


def replacing_found(calls):
    """Jobs that replace, as tracked changes, the first `calls` words that `find` gives, or that in every clause."""

    def job_of_size(count):
        def work(body):
            start = 0
            for _ in range(calls or count):
                found = body.find("parties", start)
                revisions_replace(body, found, "sides", "Ann")
                start = found.start + len("sides")

        return work, lambda: contract(count)

    return job_of_size


def more_rows():
    yield scaling("Track bold on each clause of a contract of 1,200", formatting(0), 1200, target=5)
    yield scaling("Track a replacement of each word found in 1,200 clauses", replacing_found(0), 1200, target=5)
    yield scaling("Track bold on 50 clauses of 4,000", formatting(50), 4000, target=2)
    yield scaling("Track a replacement of 50 words found in 4,000 clauses", replacing_found(50), 4000, target=2)
