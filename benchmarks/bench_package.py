import io
import random

import docx as python_docx
from harness import scaling, versus
from support import corpus
from support.markup import W
from support.packages import MAIN, docx, override, relationship, relationship_type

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
