import docx
from harness import scaling, versus
from support.markup import element_at
from support.packages import MAIN

from tavix._core import Package, Table

COLUMNS = 10


def values(rows):
    return [[f"Row {row}, column {column}" for column in range(COLUMNS)] for row in range(rows)]


def empty_body():
    xml = Package.new().xml(MAIN)
    return xml, element_at(xml, "w:body")


def build(body, texts):
    return Table.add(*body, texts, [900] * COLUMNS)


def build_with_peer(document, texts):
    cells = document.add_table(len(texts), COLUMNS)._cells  # Once: every public way to a cell rebuilds this list.
    for cell, text in zip(cells, (text for row in texts for text in row)):
        cell.text = text


def inserting_a_column(rows):
    return lambda table: table.insert_column(5), lambda: build(empty_body(), values(rows))


def rows():
    texts = values(200)
    ours, theirs = (lambda body: build(body, texts), empty_body), (
        lambda peer: build_with_peer(peer, texts),
        docx.Document,
    )
    yield versus("Build a table of 200 by 10", ours, "python-docx", theirs, 0.1)
    yield scaling("Insert a column into 4,000 rows", inserting_a_column, 4000)
