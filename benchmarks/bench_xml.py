import functools

from harness import Row, peak_memory, scaling, versus, versus_fresh
from lxml import etree
from support import corpus

from tavix._core import Xml


# Parsing and serialising are linear, and meet no set-up that a small input could hide.
XML_SCALING = 4.5


def edited(data):
    """A tree whose input can no longer stand in for its serialisation."""
    tree = Xml(data)
    tree.remove_attribute(tree.root, "", "absent")
    return tree


def round_trip(markup):
    data = markup.encode()
    return lambda: edited(data).bytes()


def first_blocks(data, count):
    root = etree.fromstring(data)
    del root[0][count:]
    return round_trip(etree.tostring(root, encoding="unicode"))


def paragraphs(count):
    return round_trip("<body xmlns:w='urn:w'>" + "<w:p><w:r w:id='1'><w:t>Text</w:t></w:r></w:p>" * count + "</body>")


def attributes(count):
    return round_trip(
        "<a xmlns:p='urn:p' xmlns:q='urn:q'" + "".join(f" {'pq'[i % 2]}:a{i}='1'" for i in range(count)) + "/>"
    )


def declarations(count):
    return round_trip("<a" + "".join(f" xmlns:p{i}='urn:{i}'" for i in range(count)) + "/>")


def references(count):
    return round_trip("<a>" + "x&amp;" * count + "</a>")


def lxml_parsed(data):
    """Leaves the heap as a program does that has just dropped a tree of lxml's."""
    etree.fromstring(data)


def rows():
    data = corpus.xml_parts(corpus.LARGEST)["word/document.xml"]
    yield versus(
        "Parse the largest main part", lambda: Xml(data), "lxml", lambda: etree.fromstring(data), 0.15, rounds=25
    )
    after_peer = functools.partial(lxml_parsed, data)
    yield versus(
        "Parse it directly after an lxml parse",
        (lambda _: Xml(data), after_peer),
        "lxml, after the same",
        (lambda _: etree.fromstring(data), after_peer),
        0.2,
        rounds=25,
        tidy=False,
    )
    yield versus_fresh(
        "Parse it once in a fresh process",
        ("from tavix._core import Xml", "Xml(data)"),
        "lxml",
        ("from lxml import etree", "etree.fromstring(data)"),
        0.2,
        data,
        rounds=7,
    )
    peer = etree.fromstring(data)
    yield versus(
        "Serialise it",
        (Xml.bytes, lambda: edited(data)),
        "lxml",
        lambda: etree.tostring(peer, encoding="UTF-8"),
        0.5,
        rounds=25,
    )
    ours = peak_memory("from tavix._core import Xml", "tree = Xml(data)", data)
    theirs = peak_memory("from lxml import etree", "tree = etree.fromstring(data)", data)
    yield Row("Memory of its tree", "lxml", ours, theirs, 0.4, "MiB")
    whole = functools.partial(first_blocks, data)
    yield scaling("Parse and serialise it whole", whole, len(peer[0]), target=XML_SCALING)
    yield scaling("Parse and serialise 100,000 paragraphs", paragraphs, 100_000, target=XML_SCALING)
    yield scaling("Parse and serialise one tag of 100,000 attributes", attributes, 100_000, target=XML_SCALING)
    yield scaling("Parse and serialise one tag of 100,000 declarations", declarations, 100_000, target=XML_SCALING)
    yield scaling("Parse and serialise one text of 100,000 references", references, 100_000, target=XML_SCALING)
