"""Comments: adding, threads, resolution and deletion."""

import pytest
from support import refused, word
from support.comments import (
    ALL_LINKAGE,
    anchored,
    anchors,
    comment,
    commented,
    durable,
    end,
    extended,
    extensible,
    records,
    reference,
    saved,
    start,
)
from support.markup import PREFIXES, select
from support.packages import main_story, signed
from support.validation import package_issues

from tavix._core import NativeComments, NativeStory, Package

TEXT = "one two three"
ANCHORED = word.paragraph("one ", anchored(1, "two"), " three")
NO_ANCHOR = "Reply needs one complete anchor in the main story"
NO_SLOT = "w:p has no unambiguous slot in w15:CT_CommentsEx/w15:commentsEx; supply index="
READ_ONLY = "Signed packages are read-only"


def add(package, literal="two", text="Why?", author="Bob", **options):
    return NativeComments(package).add(main_story(package).find(literal), text, author, **options)


def ids(comments):
    return [each.id for each in comments]


def assert_refused(package, action, kind, message):
    before = package.bytes()
    with refused(kind, message):
        action()
    assert package.bytes() == before


@pytest.mark.parametrize("linkage", [{}, ALL_LINKAGE], ids=["plain", "linked"])
def test_a_thread_is_added_saved_changed_and_removed_without_a_trace(linkage):
    def reopened(package):
        assert package_issues(package) == []
        package = Package(package.bytes())
        return package, NativeComments(package)

    package = commented(TEXT, **linkage)
    add(package, text="Why?\nSay.").reply("Because.", "Cy").reply("I see.", "Bob")

    package, comments = reopened(package)
    assert [(each.id, each.author, each.text, each.range.text) for each in comments.items()] == [
        (0, "Bob", "Why?\nSay.", "two"),
        (1, "Cy", "Because.", "two"),
        (2, "Bob", "I see.", "two"),
    ]
    assert [(each.parent and each.parent.id, ids(each.replies)) for each in comments.items()] == [
        (None, [1]),
        (0, [2]),
        (1, []),
    ]
    comments.get(0).resolve()

    package, comments = reopened(package)
    assert [each.resolved for each in comments.items()] == [True, False, False]
    assert comments.get(2).delete_thread() == 3

    package, comments = reopened(package)
    assert anchors(package) == TEXT
    assert not any(records(package, f"comments{part}") for part in ("", "Extended", "Ids", "Extensible"))


# Adding


def test_a_comment_has_a_paragraph_for_each_line():
    package = commented(TEXT)
    assert NativeComments(package).items() == [] and saved(package, "comments") is None

    add(package, text="a\vb\n\nc", author="", date="2024-05-01T12:00:00+02:00")
    (written,) = records(package, "comments")
    assert list(written.items()) == [("id", "0"), ("author", ""), ("initials", ""), ("date", "2024-05-01T10:00:00Z")]
    paragraphs = select(saved(package, "comments"), "w:comment/w:p")
    runs = [[[child.tag.partition("}")[2] for child in run] for run in paragraph] for paragraph in paragraphs]
    assert runs == [[["annotationRef"], ["t", "br", "t"]], [[]], [["t"]]]
    assert not any(paragraph.attrib for paragraph in paragraphs)
    assert saved(package, "commentsExtended") is None


@pytest.mark.parametrize(
    "content, span, expected",
    [
        ([TEXT], (5, 6), "one t[0 w 0]@0o three"),
        ([TEXT], (0, 13), "[0 one two three 0]@0"),
        ([TEXT], (5, 5), "one t[0  0]@0wo three"),
        ([], (0, 0), "[0  0]@0"),
        (["a", word.run("b", "<w:b/>"), "c"], (0, 3), "[0 abc 0]@0"),
        (["a", word.simple_field("PAGE", "12"), "b"], (0, 4), "[0 aPAGE12b 0]@0"),
    ],
)
def test_the_anchors_enclose_the_range(content, span, expected):
    package = commented(word.paragraph(*content))
    span = main_story(package).range(*span)
    selected = span.text
    assert NativeComments(package).add(span, "", "Bob").range.text == selected
    assert anchors(package).replace(" PAGE ", "PAGE") == expected
    assert package_issues(package) == []


def test_new_ids_are_the_smallest_that_nothing_uses():
    package = commented(
        word.paragraph(start("+2"), TEXT, end(-7)),
        comment(0, "00000001") + comment("01", "0000000a") + comment(3),
        extended=extended("00000002", parent="3"),
        ids=durable("00000005", "00000001"),
        extensible=extensible("2"),
    )
    assert add(package, text="a\nb", initials="B", date="2024-05-01T10:00:00.5Z").id == 4
    assert select(saved(package, "comments"), "w:comment[last()]/w:p[last()]/@*") == ["00000004", "w14"]
    assert records(package, "commentsExtended")[1:] == [{"paraId": "00000004"}]
    assert records(package, "commentsIds")[1:] == [{"paraId": "00000004", "durableId": "00000003"}]
    assert records(package, "commentsExtensible")[1:] == [
        {"durableId": "00000003", "dateUtc": "2024-05-01T10:00:00.500000Z"}
    ]


@pytest.mark.parametrize("part, name", [("extended", "commentsExtended"), ("ids", "commentsIds")])
def test_only_the_linkage_parts_that_exist_are_written(part, name):
    package = commented(TEXT, **{part: ""})
    for _ in range(10):
        add(package)
    assert records(package, name)[-1]["paraId"] == "0000000A"
    assert [uri for uri in package.part_names() if "comments" in uri] == ["/word/comments.xml", f"/word/{name}.xml"]


@pytest.mark.parametrize(
    "package, options, kind, message",
    [
        (commented(TEXT, extensible=""), {}, ValueError, "commentsExtensible is missing its commentsIds linkage"),
        (commented(TEXT, comment("x")), {}, ValueError, "Invalid comment ID"),
        (commented(word.paragraph(TEXT, end(" 1"))), {}, ValueError, "Invalid comment linkage ID"),
        (commented(TEXT, extended=extended("0x1")), {}, ValueError, "Invalid comment linkage ID"),
        (commented(TEXT, ids=durable("1", "G")), {}, ValueError, "Invalid comment linkage ID"),
        (commented(TEXT), {"date": "2024-05-01T10:00:00"}, ValueError, "date requires a timezone-aware datetime"),
        (commented(TEXT), {"author": "\0"}, ValueError, "Illegal XML character"),
        (
            commented(TEXT),
            {"text": "a\r\nb"},
            NotImplementedError,
            "Paragraph insertion/joining is unsupported; use \\v for a line break",
        ),
        (
            commented(word.blocks("a", "b")),
            {"literal": "a\nb"},
            NotImplementedError,
            "Cross-paragraph replacement is unsupported",
        ),
        (
            commented(word.paragraph(word.one_run("a", word.field("PAGE", "two")))),
            {"literal": "a"},
            NotImplementedError,
            "Boundary is inside protected XML",
        ),
        (commented(TEXT, extended="<w:p/>"), {}, ValueError, NO_SLOT),
        (signed(commented(TEXT, "")), {}, ValueError, READ_ONLY),
        (signed(commented(TEXT)), {}, ValueError, READ_ONLY + "; only unchanged pass-through saving is supported"),
    ],
)
def test_a_refused_comment_changes_nothing(package, options, kind, message):
    for _ in range(2):  # The first reads the tree, the second what is kept of it.
        assert_refused(package, lambda: add(package, **options), kind, message)


def test_the_range_must_be_current_and_in_the_main_part():
    package = commented(TEXT, header=f"<w:hdr>{word.blocks(TEXT)}</w:hdr>")
    main, header = main_story(package).xml, package.xml("/word/header.xml")
    stale = main_story(package).find("one")
    add(package)
    foreign = "Comment range must belong to this document main story"
    for span, kind, message in [
        (stale, ReferenceError, "Text range is stale; find or select it again"),
        (NativeStory(main, main.root, "original").find("one"), NotImplementedError, "Original text view is read-only"),
        (NativeStory(header, header.root).find("one"), ValueError, foreign),
        (main_story(Package(package.bytes())).find("one"), ValueError, foreign),
    ]:
        assert_refused(package, lambda: NativeComments(package).add(span, "", ""), kind, message)


# The first lookups walk the part, until the walks have cost about one filing of it; the later ones read
# what is kept of it.
ASKS_PAST_THE_WALKS = 33


@pytest.mark.parametrize(
    "records, id, kind, message",
    [
        (comment("+1") + comment(2) + comment("02"), -3, KeyError, "-3"),
        (comment("+1") + comment(2) + comment("02"), 2, ValueError, "Ambiguous comment ID"),
        (comment(2) + comment(2) + "<w:comment/>", 2, ValueError, "Ambiguous comment ID"),
        (comment(1) + "<w:comment/>" + comment(1), 1, ValueError, "Invalid comment ID"),
    ],
)
def test_get_wants_exactly_one_comment(records, id, kind, message):
    comments = NativeComments(commented(TEXT, records))
    for _ in range(ASKS_PAST_THE_WALKS):
        with refused(kind, message):
            comments.get(id)


def test_get_finds_the_one_comment_of_an_id():
    comments = NativeComments(commented(TEXT, comment("+1") + comment(2)))
    assert [comments.get(1).text for _ in range(ASKS_PAST_THE_WALKS)] == ["Comment +1"] * ASKS_PAST_THE_WALKS
    assert [each.author for each in comments.items()] == ["Ann", "Ann"]


# Threads


def test_replies_nest_inside_the_range_and_give_the_parent_a_key():
    package = commented(ANCHORED, comment(1))
    parent = NativeComments(package).get(1)
    assert ids([parent.reply("a", "Bob"), parent.reply("b", "Cy")]) == ids(parent.replies) == [0, 2]
    assert anchors(package) == "one [1 [2 [0 two 0]@0 2]@2 1]@1 three"
    assert select(saved(package, "comments"), "//@w14:paraId") == ["00000001", "00000002", "00000003"]
    assert records(package, "commentsExtended") == [
        {"paraId": f"0000000{n}", "paraIdParent": "00000001"} for n in (2, 3)
    ]


def test_threads_follow_the_last_paragraph_in_any_letter_case():
    in_table = word.paragraph(attributes='w14:paraId="1"') + word.table(
        ["x", word.paragraph(attributes='w14:paraId="aB"')]
    )
    package = commented(
        TEXT,
        comment(1, content=in_table) + comment(2, "C") + comment(3, "d") + comment(4),
        extended=extended("D", "AB") + extended("c", "ab") + extended("1", done=1),
    )
    top, *rest = NativeComments(package).items()
    assert (top.parent, top.resolved, ids(top.replies)) == (None, False, [2, 3])
    assert [each.parent and each.parent.id for each in rest] == [1, 1, None]


@pytest.mark.parametrize(
    "comments, linkage, kind, message",
    [
        (comment(1, "A"), extended("A", "B"), ValueError, "Comment parent paragraph does not exist"),
        (comment(1, "A") + comment(2), extended("A", ""), ValueError, "Comment parent paragraph does not exist"),
        (
            comment(1, "A") + comment(2, "B") + comment(3, "b"),
            extended("A", "B"),
            ValueError,
            "Ambiguous parent paragraph ID",
        ),
        (comment(1, "A") + comment(2, "a"), "", ValueError, "Ambiguous comment paragraph ID"),
        (comment(1, "A"), extended("A") + extended("a"), ValueError, "Ambiguous paraId"),
        (comment(1, content=""), "", NotImplementedError, "Comment has no paragraph for modern linkage"),
    ],
)
def test_a_parent_is_not_guessed(comments, linkage, kind, message):
    with refused(kind, message):
        NativeComments(commented(TEXT, comments, extended=linkage)).get(1).parent


@pytest.mark.parametrize(
    "body",
    [
        TEXT,
        word.paragraph(start(1), anchored(1, TEXT)),
        word.paragraph(start(1), TEXT, end(1)),
        word.paragraph(start(1), TEXT) + end(1) + word.paragraph(reference(1)),
        word.table([word.paragraph(start(1), TEXT, reference(1))]).replace("</w:tr>", end(1) + "</w:tr>"),
        word.table([word.paragraph(start(1), TEXT, reference(1)) + end(1)]),
        f"<w:sdt><w:sdtContent>{word.paragraph(start(1), TEXT, reference(1))}{end(1)}</w:sdtContent></w:sdt>",
        word.paragraph(start(1), f"<w:sdt><w:sdtContent>{word.run(TEXT)}</w:sdtContent>{end(1)}</w:sdt>", reference(1)),
    ],
    ids=[
        "none",
        "two starts",
        "no reference",
        "in the body",
        "in a row",
        "in a cell",
        "in a block control",
        "beside a control's content",
    ],
)
def test_a_reply_needs_one_anchor_that_ends_among_runs(body):
    package = commented(body, comment(1))
    assert_refused(package, lambda: NativeComments(package).get(1).reply("", ""), NotImplementedError, NO_ANCHOR)


@pytest.mark.parametrize(
    "body",
    [
        start(1) + word.paragraph(TEXT, end(1), reference(1)),
        word.paragraph(word.hyperlink(anchored(1, TEXT))),
        word.paragraph(
            f'<mc:AlternateContent><mc:Choice Requires="w14">{anchored(1, TEXT)}</mc:Choice></mc:AlternateContent>'
        ),
        word.paragraph(f"<w:sdt><w:sdtContent>{word.inserted(anchored(1, TEXT))}</w:sdtContent></w:sdt>"),
    ],
)
def test_a_reply_may_end_wherever_a_run_can_stand(body):
    package = commented(body, comment(1))
    NativeComments(package).get(1).reply("", "")
    assert anchors(package) == f"[1 [0 {TEXT} 0]@0 1]@1"
    assert package_issues(package) == []


@pytest.mark.parametrize(
    "key, linkage, message",
    [
        (None, {"ids": ""}, "Parent comment has incomplete paragraph/durable-ID linkage"),
        ("A", {"ids": ""}, "Parent comment has no durable-ID mapping"),
        (
            "A",
            {"ids": durable("A", "1"), "extensible": extensible("2")},
            "Parent comment has no extensible metadata record",
        ),
        (None, {}, "Illegal XML character"),
    ],
)
def test_a_refused_reply_changes_nothing(key, linkage, message):
    package = commented(ANCHORED, comment(1, key), **linkage)
    assert_refused(package, lambda: NativeComments(package).get(1).reply("\1", "Bob"), ValueError, message)


# Resolution


@pytest.mark.parametrize(
    "done, resolved", [("1", True), ("on", True), ("true", True), ("True", False), ("0", False), (None, False)]
)
def test_resolving_writes_only_a_change_of_state(done, resolved):
    package = commented(TEXT, comment(1, "A"), extended=extended("A", done=done))
    subject, before = NativeComments(package).get(1), package.bytes()
    assert subject.resolved is resolved
    subject.resolve(resolved)
    assert package.bytes() == before
    subject.resolve(not resolved)
    assert records(package, "commentsExtended") == [{"paraId": "A", "done": "0" if resolved else "1"}]


@pytest.mark.parametrize(
    "attributes, ignorable",
    [
        ("", "w14"),
        ('mc:Ignorable=" a  v "', "a v w14"),
        ('mc:Ignorable="w14  v"', "w14  v"),
        (f'xmlns:w14="urn:x" xmlns:x="{PREFIXES["w14"]}"', "x"),
    ],
)
def test_resolving_creates_the_key_and_the_part(attributes, ignorable):
    package = commented(TEXT, comment(1, content=word.paragraph(attributes=attributes)))
    subject, before = NativeComments(package).get(1), package.bytes()
    subject.resolve(False)
    assert package.bytes() == before
    subject.resolve()
    assert subject.resolved
    assert [select(saved(package, "comments"), f"//w:p/@{name}") for name in ("w14:paraId", "mc:Ignorable")] == [
        ["00000001"],
        [ignorable],
    ]
    assert records(package, "commentsExtended") == [{"paraId": "00000001", "done": "1"}]


@pytest.mark.parametrize(
    "package, message",
    [
        (commented(TEXT, comment(1), ids=""), "Comment has incomplete paragraph/durable-ID linkage"),
        (commented(TEXT, comment(1, "")), "Invalid comment linkage ID"),
        (commented(TEXT, comment(1), extended="<w:p/>"), NO_SLOT),
        (signed(commented(TEXT, comment(1))), READ_ONLY),
    ],
)
def test_a_refused_resolution_changes_nothing(package, message):
    assert_refused(package, NativeComments(package).get(1).resolve, ValueError, message)


# Deletion


def test_deleting_takes_the_replies_at_any_depth_and_nothing_else():
    package = commented(TEXT, **ALL_LINKAGE)
    other, top = add(package, "one"), add(package)
    first, second, third = (top.reply("", "") for _ in range(3))
    first.reply("", "")
    third.reply("", "")

    assert third.delete() == 2
    assert ids(top.replies) == ids([first, second])
    assert top.delete() == 4
    assert ids(NativeComments(package).items()) == [other.id]
    assert anchors(package) == "[0 one 0]@0 two three"
    for part in ("Extended", "Ids", "Extensible"):
        assert [next(iter(record.values())) for record in records(package, f"comments{part}")] == ["00000001"]
    for use in (lambda: top.id, lambda: first.text, lambda: top.replies, lambda: top.parent, top.resolve, top.delete):
        with refused(ReferenceError, "XML node or document is no longer live"):
            use()


def test_deleting_takes_every_anchor_and_keeps_runs_that_hold_more():
    formatted = reference("01").replace("<w:r>", "<w:r><w:rPr><w:b/></w:rPr>")
    shared = word.one_run("c", reference(1), reference(2))
    body = word.paragraph(anchored(1, "a"), anchored("+1", "b"), formatted, shared, end("x"))
    package = commented(body, comment(1) + comment(2) + comment(3))
    assert [NativeComments(package).get(id).delete() for id in (1, 3)] == [1, 1]
    assert anchors(package) == "ab()c@2 x]"


def test_an_empty_key_links_nothing():
    package = commented(
        TEXT, comment(1) + comment(2, "A") + comment(3), extended=extended("A", "") + extended(None, "A")
    )
    keyless, keyed, _ = NativeComments(package).items()
    assert (keyless.replies, keyed.replies) == ([], [])
    assert keyless.delete() == 1
    assert ids(NativeComments(package).items()) == [2, 3]


def test_a_long_chain_of_replies_is_deleted_from_its_end():
    numbers = range(1, 20_001)
    linkage = "".join(extended(n, n - 1 or None) for n in numbers)
    comments = NativeComments(commented(TEXT, "".join(comment(n, n) for n in numbers), extended=linkage))
    assert comments.items()[-1].delete_thread() == len(numbers)
    assert comments.items() == []


PAIR = comment(1, "A") + comment(2, "B")
REPLY = extended("B", "A")
OUTSIDE = "Comment anchors outside the main part are unsupported"


@pytest.mark.parametrize(
    "comments, parts, kind, message",
    [
        (PAIR + comment(3, "b"), {}, ValueError, "Ambiguous comment paragraph ID"),
        (comment(1, "A") + comment("x", "B"), {"extended": REPLY}, ValueError, "Invalid comment ID"),
        (
            comment(1, "A") + comment(1, "B"),
            {"extended": REPLY},
            ValueError,
            "Cyclic or duplicate comment reply linkage",
        ),
        (PAIR, {"extended": REPLY + extended("A", "B")}, ValueError, "Cyclic or duplicate comment reply linkage"),
        (PAIR, {"extended": extended("C", "A")}, ValueError, "Reply metadata has no comment body"),
        (
            comment(1, "A") + comment(2),
            {"extended": extended(None, "A")},
            ValueError,
            "Reply metadata has no comment body",
        ),
        (comment(1), {"ids": ""}, ValueError, "Comment has no durable-ID mapping"),
        (PAIR, {"extended": REPLY, "ids": durable("A", "1")}, ValueError, "Comment has no durable-ID mapping"),
        (PAIR, {"ids": durable("A", "1") + durable("B", "1")}, ValueError, "Ambiguous durableId"),
        (PAIR, {"ids": durable("A", "1"), "extensible": ""}, ValueError, "Comment has no extensible metadata record"),
        (
            PAIR,
            {"extended": REPLY, "header": f"<w:hdr>{word.paragraph(reference(2))}</w:hdr>"},
            NotImplementedError,
            OUTSIDE,
        ),
        (
            PAIR,
            {"footnotes": f"<w:footnotes><w:footnote>{start(1)}</w:footnote></w:footnotes>"},
            NotImplementedError,
            OUTSIDE,
        ),
    ],
)
def test_a_refused_deletion_changes_nothing(comments, parts, kind, message):
    package = commented(ANCHORED, comments, **parts)
    assert_refused(package, NativeComments(package).items()[0].delete, kind, message)


def test_a_thread_without_a_top_is_not_deleted():
    package = commented(ANCHORED, PAIR, extended=REPLY + extended("A", "B"))
    assert_refused(package, NativeComments(package).get(1).delete_thread, ValueError, "Cyclic comment reply linkage")
