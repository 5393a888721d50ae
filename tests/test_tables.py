"""Building tables, and inserting and deleting their rows and columns."""

import io

import docx
import pytest
from hypothesis import example, given, settings
from hypothesis import strategies as st
from support import refused, word
from support.definitions import bare, val
from support.differential import node_at, same_as_fresh
from support.markup import W, element_at, markup, names_under, tree
from support.packages import MAIN, package_of
from support.validation import package_issues

from tavix._core import Package, Table

RECTANGULAR = "Only rectangular tables are supported"
MERGED = "Merged or offset cells require explicit grid editing"
REVISED = "Revised tables require explicit acceptance/rejection first"
EDITS = [Table.insert_row, Table.delete_row, Table.insert_column, Table.delete_column]


def cell(content="<w:p/>", properties=""):
    return f"<w:tc>{properties and f'<w:tcPr>{properties}</w:tcPr>'}{word.blocks(content)}</w:tc>"


def row(*content):
    return f"<w:tr>{''.join(content)}</w:tr>"


def grid(*widths):
    return "<w:tblGrid>" + "".join(f'<w:gridCol w:w="{width}"/>' for width in widths) + "</w:tblGrid>"


def table_of(*content):
    xml = tree(f"<w:tbl>{''.join(content)}</w:tbl>")
    return Table(xml, xml.root)


def read_by_peer(package):
    [table] = docx.Document(io.BytesIO(package.bytes())).tables
    return [column.width.twips for column in table.columns], [[each.text for each in line.cells] for line in table.rows]


def test_a_table_is_added_saved_and_edited():
    package = package_of(word.paragraph("before") + "<w:sectPr/>")
    xml = package.xml(MAIN)
    body = element_at(xml, "w:body")
    added = Table.add(xml, body, [["a", "b\tc"], ["d\ne", ""]], [1000, 2000])
    assert added.xml.same_state(xml) and xml.revision == 1
    assert names_under(xml, body) == ["p", "tbl", "sectPr"]
    assert read_by_peer(package) == ([1000, 2000], [["a", "b\tc"], ["d\ne", ""]])
    assert package_issues(package) == []

    package = Package(package.bytes())
    xml = package.xml(MAIN)
    table = Table(xml, element_at(xml, "w:tbl"))
    assert table.insert_row(2, ["f", "g"]) == table.rows[2]
    assert table.insert_row(0) == table.rows[0]
    assert table.insert_column(0) == [table.cells(index)[0] for index in range(4)]
    assert table.insert_column(3) == [table.cells(index)[3] for index in range(-4, 0)]
    texts = [["", "", "", ""], ["", "a", "b\tc", ""], ["", "d\ne", "", ""], ["", "f", "g", ""]]
    assert read_by_peer(package) == ([1000, 1000, 2000, 2000], texts)
    assert package_issues(package) == []

    table.delete_row(0)
    table.delete_row(-2)
    table.delete_column(-2)
    table.delete_column(0)
    assert read_by_peer(package) == ([1000, 2000], [["a", ""], ["f", ""]])
    assert package_issues(package) == []

    xml.delete(table.node_id)
    for use in (lambda: table.rows, lambda: table.cells(0), lambda: table.insert_row(0)):
        with refused(ReferenceError, "XML node or document is no longer live"):
            use()
    for id in (table.node_id, xml.root):
        with refused(ValueError, "Table requires a live w:tbl Element"):
            Table(xml, id)


def test_a_new_table_has_no_formatting():
    xml = tree("<w:hdr/>")
    content = row(cell(f"<w:p>{word.run('a')}</w:p><w:p><w:r/></w:p>")) + row(cell(f"<w:p>{word.run('b ')}</w:p>"))
    assert (
        bare(xml, Table.add(xml, xml.root, [["a\n"], ["b "]], [5]).node_id)
        == f"<w:tbl><w:tblPr/>{grid(5)}{content}</w:tbl>"
    )


@pytest.mark.parametrize(
    "content, index, names",
    [
        ("<w:tcPr/><w:p/><w:p/><!---->", None, "tcPr p tbl p comment"),
        ("<w:p/><w:bookmarkEnd/> <w:commentRangeEnd/>", None, "tbl p bookmarkEnd text commentRangeEnd"),
        ("<w:p/><w:sdt/>", None, "p sdt tbl"),
        ("<w:tcPr/><w:p/>", 2, "tcPr p tbl"),
    ],
)
def test_a_table_in_a_cell_goes_before_the_closing_paragraph(content, index, names):
    xml = tree(f"<w:tbl>{row(cell(content))}</w:tbl>")
    parent = element_at(xml, "w:tc")
    Table.add(xml, parent, [["a"]], [1], index)
    assert names_under(xml, parent) == names.split()


@pytest.mark.parametrize(
    "changes, kind, message",
    [
        ({"values": [], "widths": []}, ValueError, "Widths require positive integer twips"),
        ({"widths": [100, 0]}, ValueError, "Widths require positive integer twips"),
        ({"values": []}, ValueError, "Rows must match the nonempty column grid"),
        ({"values": [["a"], ["b", "c"]]}, ValueError, "Rows must match the nonempty column grid"),
        ({"values": [["a"], ["b\r\nc"]]}, NotImplementedError, "Paragraph insertion/joining is unsupported"),
        ({"values": [["a\0"]]}, ValueError, "Illegal XML character"),
        ({"values": ["a"]}, TypeError, "'values'"),
        ({"parent": 0}, ValueError, "Expected a block-content container"),
        ({"parent": 99}, ValueError, "Expected a block-content container"),
        ({"index": 1}, IndexError, "XML content index out of range"),
    ],
)
def test_a_refused_table_changes_nothing(changes, kind, message):
    xml = Package.new().xml(MAIN)
    with pytest.raises(kind, match=message):
        Table.add(xml, **{"parent": element_at(xml, "w:body"), "values": [["a"]], "widths": [1]} | changes)
    assert xml.revision == 0


def test_new_rows_and_columns_copy_formatting_but_no_text_or_identity():
    def formatted(*texts):
        runs = (f'<w:r w:rsidR="1"><w:rPr><w:b/></w:rPr>{text}</w:r>' for text in texts)
        return cell("".join(f"<w:p><w:pPr><w:keepNext/></w:pPr>{run}</w:p>" for run in runs), "<w:noWrap/>")

    model = (
        formatted("<w:t>old</w:t>")
        .replace("</w:p>", f"{word.run('more')}</w:p><w:p/>")
        .replace("<w:p>", '<w:p w14:paraId="2">')
    )
    header = "<w:trPr><w:tblHeader/></w:trPr>"
    table = table_of(grid(9), row(cell()), f'<w:tr w14:paraId="3" w:rsidR="4" w14:textId="5">{header}{model}</w:tr>')
    for index in (2, 1):
        added = table.insert_row(index, ["\t\n"])
        assert bare(table.xml, added) == f'<w:tr w:rsidR="4">{header}{formatted("<w:tab/>", "")}</w:tr>'
    assert [bare(table.xml, added) for added in table.insert_column(1)] == [
        cell("<w:p><w:r/></w:p>"),
        *[formatted("")] * 3,
    ]


@pytest.mark.parametrize(
    "content, message",
    [
        ([grid(1)], "Table needs one grid and at least one row"),
        ([grid(), grid(1), row(cell())], "Table needs one grid and at least one row"),
        ([grid(), row()], "Unsupported table grid"),
        (["<w:tblGrid><w:gridCol/><w:tblGridChange/></w:tblGrid>", row(cell())], "Unsupported table grid"),
        ([grid(1), "<w:bookmarkStart/>", row()], "Table contains unsupported structural children"),
        ([grid(1), row("<w:tblPrEx/>", cell())], RECTANGULAR),
        ([grid(1, 1), row(cell(properties=val("gridSpan", 2)))], RECTANGULAR),
        ([grid(1), row(cell(word.paragraph(word.inserted("a")))), row(cell(properties="<w:vMerge/>")), row()], MERGED),
        ([grid(1), row(f"<w:trPr>{val('gridBefore', 1)}</w:trPr>", cell())], MERGED),
        (["<w:tblPr><w:tblPrChange/></w:tblPr>", grid(1), row(cell())], REVISED),
        ([grid(1), row(cell(word.paragraph(word.inserted("a"))))], REVISED),
    ],
)
def test_only_a_plain_table_is_edited(content, message):
    table = table_of(*content)
    for edit in EDITS:
        with refused(NotImplementedError, message):
            edit(table, 0)
    assert len(table.rows) == "".join(content).count("<w:tr>") and table.xml.revision == 0


def test_a_bad_index_or_bad_values_change_nothing():
    table, single = table_of(grid(1, 1), row(cell(), cell()) * 2), table_of(grid(1), row(cell()))
    for use, index in [
        (Table.cells, 2),
        (Table.cells, -(2**63)),
        (Table.delete_column, 2),
        *zip(EDITS, [3, -3, 2**64 - 1, -3]),
    ]:
        with refused(IndexError, str(index)):
            use(table, index)
    with refused(ValueError, "Row values must match the column grid"):
        table.insert_row(0, [])
    with refused(ValueError, "Illegal XML character"):
        table.insert_row(0, ["a", "\0"])
    with refused(ValueError, "Delete the table element to remove its last row"):
        single.delete_row(5)
    with refused(ValueError, "Delete the table element to remove its last column"):
        single.delete_column(5)
    assert table.xml.revision == single.xml.revision == 0


def test_a_column_that_would_stand_too_deep_does_not_leave_the_table_ragged():
    xml = tree("<a>" * 252 + f"<w:tbl>{grid(1)}{row(cell())}</w:tbl>" + "</a>" * 252)
    with refused(ValueError, "XML exceeds the depth limit of 256"):
        Table(xml, element_at(xml, "w:tbl")).insert_column(0)
    assert xml.revision == 0


@pytest.mark.parametrize("marker", ["<w:bookmarkEnd/>", "<w:commentRangeStart/>", "<w:r><w:commentReference/></w:r>"])
def test_only_cells_without_anchors_are_deleted(marker):
    table = table_of(grid(1, 1), row(cell(), cell()), row(cell(), cell(word.paragraph(marker))))
    for delete in (table.delete_row, table.delete_column):
        revision = table.xml.revision
        with refused(NotImplementedError, "Remove or relocate bookmarks/comments before deleting their table cells"):
            delete(1)
        assert table.xml.revision == revision
    table.delete_row(0)
    table.delete_column(0)
    assert marker in bare(table.xml, *table.cells(0))


# Calls on a table, and edits that may change what the next call must find, each picked by numbers.
FRAGMENTS = [
    '<w:ins w:id="1" w:author="A" w:date="2020-01-02T03:04:05Z"/>',
    '<w:bookmarkStart w:id="1" w:name="b"/>',
    '<w:gridSpan w:val="2"/>',
    "<w:vMerge/>",
    "<w:tc><w:p/></w:tc>",
    "<w:tr><w:tc><w:p/></w:tc><w:tc><w:p/></w:tc><w:tc><w:p/></w:tc></w:tr>",
    '<w:gridCol w:w="100"/>',
    "<w:tcPr/>",
    "<!--c-->",
    "<w:p/>",
]
NAMES = ["tr", "tc", "tcPr", "trPr", "tblPrEx", "p", "ins", "gridCol", "tblGrid", "tblPr"]


TARGETS = [None, "tr", "tc", "tblGrid", "gridCol", "tcPr", "tblPr", "p"]


def table_call(kind, number, other, target):
    """A call on the first table of a body, or on an element inside it, that works through paths."""

    def on_table(use):
        return lambda xml: use(Table(xml, node_at(xml, (0, 0))))

    def inside(use, named=None):
        """Calls `use` on an element inside the table, by default one of the name that `target` picks."""
        named = named or TARGETS[target]

        def call(xml):
            table = node_at(xml, (0, 0))
            ids = [id for id in xml.element_ids() if table in ancestors(xml, id)]
            ids = [id for id in ids if named is None or xml.qname(id) == (W, named)]
            return use(xml, ids[number % len(ids)]) if ids else None

        return call

    def ancestors(xml, id):
        while (id := xml.parent(id)) is not None:
            yield id

    texts = ["a", "b\nc", "d"] if other % 3 else ["x"]
    return [
        on_table(lambda table: table.insert_row(number % (len(table.rows) + 2), None if other % 2 else texts)),
        on_table(lambda table: table.delete_row(number % (2 * len(table.rows) + 2) - len(table.rows) - 1)),
        on_table(lambda table: table.cells(number - 50)),
        on_table(lambda table: table.rows),
        on_table(lambda table: table.insert_column(number % 5)),
        on_table(lambda table: table.delete_column(number % 8 - 4)),
        inside(lambda xml, id: xml.set_text(id, "new"), "t"),
        inside(lambda xml, id: xml.insert_xml(id, 0, markup(FRAGMENTS[other % len(FRAGMENTS)]))),
        inside(lambda xml, id: xml.delete(id)),
        inside(lambda xml, id: xml.rename(id, W, NAMES[other % len(NAMES)])),
        inside(lambda xml, id: xml.move_node(id, node_at(xml, (0, 0)), other % 5), "tr"),
        inside(lambda xml, id: xml.set_attribute(id, W, "rsidR", str(other))),
        inside(lambda xml, id: Table.add(xml, id, [["n"]], [100]).node_id, "tc"),
        inside(lambda xml, id: xml.attach_xml(id, markup(["<w:p/>", FRAGMENTS[0]][other % 2])), "p"),
        lambda xml: xml.set_attribute(node_at(xml, (0, 0)), W, "rsidR", str(other)),
    ][kind]


CALL = st.tuples(st.integers(0, 14), st.integers(0, 99), st.integers(0, 9), st.integers(0, len(TARGETS) - 1))


@settings(max_examples=400, deadline=None)
@given(st.lists(CALL, max_size=30))
@example([(0, 0, 1, 0), (9, 0, 1, 6), (0, 0, 1, 0)])  # The properties renamed
@example([(0, 0, 1, 0), (7, 0, 6, 3), (0, 0, 1, 0)])  # A column more in the grid
@example([(0, 0, 1, 0), (9, 0, 1, 1), (2, 60, 0, 0)])  # A row renamed
@example([(1, 0, 0, 0), (7, 0, 0, 7), (1, 0, 0, 0)])  # A revision in a paragraph
def test_a_table_with_a_history_answers_as_a_fresh_one_does(calls):
    xml = tree("<w:document><w:body><w:sectPr/></w:body></w:document>")
    Table.add(xml, element_at(xml, "w:body"), [[f"{row}", "", "x"] for row in range(36)], [100, 200, 300])
    for call in [(2, 0, 0, 0), *calls, (0, 99, 1, 0), (1, 0, 0, 0)]:
        same_as_fresh(xml, table_call(*call))
