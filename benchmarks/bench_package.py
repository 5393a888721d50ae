import io
import random

import docx as python_docx
from harness import Row, best_times, scaling, versus
from support import corpus
from support.markup import W
from support.packages import MAIN, RELATIONSHIPS, docx, override, relationship, relationship_type

from tavix._core import Package


def edit_and_save(data):
    package = Package(data)
    tree = package.xml(package.main_part)
    body = tree.element_children(tree.root)[-1]
    tree.insert_xml(body, 0, f'<w:p xmlns:w="{W}"/>'.encode())
    return package.bytes()


def peer_edit_and_save(data):
    document = python_docx.Document(io.BytesIO(data))
    document.add_paragraph()
    document.save(io.BytesIO())


def round_trip(name, data, target, rounds):
    return versus(name, lambda: edit_and_save(data), "python-docx", lambda: peer_edit_and_save(data), target, rounds)


def with_pictures(data, count, size):
    """Random bytes compress as little as real pictures do."""
    package, noise = Package(data), random.Random(0)
    for number in range(count):
        picture = package.add_part(f"/word/media/noise{number}.png", "image/png", noise.randbytes(size))
        package.add_relationship(MAIN, relationship_type("image"), picture.uri)
    return package.bytes()


def opening(count):
    names = [f"word/media/{number}.png" for number in range(count)]
    data = docx(
        extra=dict.fromkeys(names, "picture"),
        types=[override(f"/{name}", "image/png") for name in names],
        related=[relationship(f"rId{number}", "image", f"/{name}") for number, name in enumerate(names)],
    )
    return lambda: Package(data)


def rows():
    data = corpus.LARGEST.read_bytes()
    yield round_trip("Open, edit one node, save the package", data, 0.25, rounds=15)
    yield round_trip("The same with 50 MB of pictures", with_pictures(data, 50, 1_000_000), 0.1, rounds=3)
    yield scaling("Open 4,000 parts", opening, 4000)
    empty = Package.new().bytes()
    yield scaling(
        "Add 4,000 parts and relationships one by one, and save",
        lambda count: lambda: with_pictures(empty, count, 8),
        4000,
    )
    yield from relationship_rows()


def related_parts(count, own_relationships=False):
    """A document whose main part relates to `count` parts, each with a relationship part of its own if asked."""
    names = [f"word/parts/part{number}.xml" for number in range(count)]
    own = {
        f"word/parts/_rels/part{number}.xml.rels": f'<Relationships xmlns="{RELATIONSHIPS}">'
        f'<Relationship Id="rId1" Type="{relationship_type("image")}" Target="../media/shared.png"/>'
        "</Relationships>"
        for number in range(count)
        if own_relationships
    }
    return docx(
        extra=dict.fromkeys(names, "<part/>") | own | {"word/media/shared.png": "picture"},
        related=[relationship(f"rId{number + 1}", "customXml", f"/{name}") for number, name in enumerate(names)],
    )


def on_every_fourth(call, own_relationships=False):
    """`call(package, number)` for every fourth of 4 x `count` related parts, on a freshly opened package."""

    def job(count):
        data = related_parts(4 * count, own_relationships)
        return (lambda package: [call(package, number) for number in range(0, 4 * count, 4)]), lambda: Package(data)

    return job


def removal(package, number):
    package.remove_relationship(MAIN, f"rId{number + 1}")


def lookup(package, number):
    package.relationship_id(MAIN, f"/word/parts/part{number}.xml")


def part_removal(package, number):
    package.remove_part(f"/word/parts/part{number}.xml")


def calls_at_sizes(name, calls, small, large, count=100):
    """`count` calls on a document of the large size against as many on one of the small size."""

    def job(size):
        data = related_parts(size, own_relationships=calls is part_removal)
        spread = range(0, size, size // count)

        def opened():
            package = Package(data)
            calls(package, 1)  # Whatever the first call of a part does once is not what is measured.
            return package

        return (lambda package: [calls(package, number) for number in spread]), opened

    return Row(name, f"the same at {small:,}", *best_times(job(large), job(small)), 2)


def relationship_rows():
    yield scaling(
        "Remove 2,000 relationships one by one from a part of 8,000", on_every_fourth(removal), 2000, target=5
    )
    yield scaling(
        "Look up 2,000 relationship ids one by one in a part of 8,000", on_every_fourth(lookup), 2000, target=5
    )
    yield scaling(
        "Remove 800 parts with relationships from a part of 3,200",
        on_every_fourth(part_removal, True),
        800,
        target=5,
    )
    yield calls_at_sizes("Remove 100 relationships from a part of 8,000", removal, 500, 8000)
    yield calls_at_sizes("Look up 100 relationship ids in a part of 8,000", lookup, 500, 8000)
    yield calls_at_sizes("Remove 100 parts with relationships, of 4,000", part_removal, 500, 4000)
