import docx
from harness import Row, best_times, scaling, versus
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
    return lambda table: table.insert_column(5), lambda: table_of(rows)


def table_of(rows):
    return build(empty_body(), values(rows))


def inserting_rows(at_end):
    """Doubles a table of `count` rows, a row at a time, at its end or at its top."""

    def job(count):
        texts = values(1)[0]

        def insert(table):
            for row in range(count):
                table.insert_row(count + row if at_end else 0, texts)

        return insert, lambda: table_of(count)

    return job


def deleting_rows(index):
    """Halves a table of twice `count` rows, a row at a time, at `index`."""

    def job(count):
        def delete(table):
            for _ in range(count):
                table.delete_row(index)

        return delete, lambda: table_of(2 * count)

    return job


def reading_cells(count):
    def read(table):
        for row in range(count):
            table.cells(row)

    return read, lambda: table_of(count)


def one_call(name, call, small, large, calls=50):
    """What one of `calls` calls of `call(table, rows, number)` costs in a table of `large` rows against one of
    `small` rows, after a first call: the one that meets the table first reads it whole."""

    def of_size(count):
        def work(table):
            for number in range(1, calls + 1):
                call(table, count, number)

        def setup():
            table = table_of(count)
            call(table, count, 0)
            return table

        return work, setup

    return Row(name, f"at {small:,} rows", *best_times(of_size(large), of_size(small)), 2)


def rows():
    texts = values(200)
    ours, theirs = (lambda body: build(body, texts), empty_body), (
        lambda peer: build_with_peer(peer, texts),
        docx.Document,
    )
    yield versus("Build a table of 200 by 10", ours, "python-docx", theirs, 0.1)
    yield scaling("Insert a column into 4,000 rows", inserting_a_column, 4000)
    yield scaling("Append 2,000 rows to a table of 2,000", inserting_rows(at_end=True), 2000, rounds=5, target=5)
    yield scaling("Insert 2,000 rows at the top of a table of 2,000", inserting_rows(at_end=False), 2000, rounds=5, target=5)
    yield scaling("Delete the last 2,000 rows of a table of 4,000", deleting_rows(-1), 2000, rounds=5, target=5)
    yield scaling("Delete the first 2,000 rows of a table of 4,000", deleting_rows(0), 2000, rounds=5, target=5)
    yield scaling("Read the cells of each of 8,000 rows", reading_cells, 8000, rounds=5, target=5)
    texts = values(1)[0]
    yield one_call(
        "Append a row to a table of 2,000 rows", lambda table, count, row: table.insert_row(count + row, texts), 500, 2000
    )
    yield one_call("Read the cells of a row of 2,000", lambda table, count, row: table.cells(row), 500, 2000, calls=499)
