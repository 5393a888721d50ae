"""Long runs of relationship, part and custom XML edits on one package. Each call answers as it does on a package
freshly opened from the bytes before it, and leaves the same parts behind."""

import hypothesis
import hypothesis.strategies as st
from lxml import etree
from support.packages import MAIN, package_of, relationship, relationship_type, relationships, unzipped

from tavix._core import Package

DS = "http://schemas.openxmlformats.org/officeDocument/2006/customXml"
PROPERTIES_TYPE = "application/vnd.openxmlformats-officedocument.customXmlProperties+xml"
SOURCES = ["/", MAIN, "/word/a.xml"]
# For each source, four targets as written (relative, absolute, in other letter cases) of the four PARTS.
TARGETS = [
    ["word/a.xml", "/word/b.xml", "word/media/p.png", "/data/x.xml"],
    ["a.xml", "/WORD/B.XML", "media/p.png", "../data/x.xml"],
    ["/word/A.xml", "b.xml", "media/p.png", "/data/x.xml"],
]
PARTS = ["/word/a.xml", "/word/b.xml", "/word/media/p.png", "/data/x.xml", "/customXml/item1.xml", "/data/x.props"]
# The same parts in other letter cases, which name them as well: a part added again takes the spelling it is given.
SPELLED = ["/word/a.xml", "/Word/B.xml", "/word/media/P.png", "/DATA/x.xml", "/customXml/item1.xml", "/data/x.props"]
IDS = ["rId1", "rId2", "rId3", "rId01", "RID2"]
KEYS = ["{a}", "{A}", "{b}", "straße"]


def properties(key):
    return f'<ds:datastoreItem xmlns:ds="{DS}" ds:itemID="{key}"/>'.encode()


def start():
    """Relationships from four sources, among them external ones, repeated targets and ids that look generated,
    and a custom XML item that the package did not make."""
    image, item, props = relationship_type("image"), relationship_type("customXml"), relationship_type("customXmlProps")
    return package_of(
        related=[
            relationship("rId1", image, "a.xml"),
            relationship("rId3", image, "/word/a.xml"),
            relationship("rId01", image, "/word/a.xml", "External"),
            relationship("x", item, "/data/x.xml"),
        ],
        types=[f'<Override PartName="/data/x.props" ContentType="{PROPERTIES_TYPE}"/>'],
        extra={
            "word/a.xml": "<a/>",
            "word/b.xml": "<b/>",
            "word/media/p.png": "picture",
            "word/_rels/a.xml.rels": relationships(
                relationship("rId2", image, "b.xml"), relationship("rId1", image, "media/p.png")
            ),
            "_rels/.rels": relationships(
                relationship("rId1", "officeDocument", MAIN[1:]), relationship("RID2", image, "word/media/p.png")
            ),
            "data/x.xml": "<x/>",
            "data/x.props": properties("{B}"),
            "data/_rels/x.xml.rels": relationships(relationship("rId1", props, "x.props")),
        },
    )


def properties_parts(package):
    return [name for name in package.part_names() if "Props" in name or name.endswith(".props")]


def add(package, a, b):
    """An external relationship at every fifth `b`, else an internal one; an id of its own at every third."""
    source = a % len(SOURCES)
    target, mode = ("urn:x", "External") if b % 5 == 4 else (TARGETS[source][b % 4], "Internal")
    given = None if b % 3 else IDS[a % len(IDS)]
    return package.add_relationship(SOURCES[source], relationship_type("image"), target, mode, given)


def remove(package, a, b):
    package.remove_relationship(SOURCES[a % len(SOURCES)], IDS[b % len(IDS)])


def look_up(package, a, b):
    return package.relationship_id(SOURCES[a % len(SOURCES)], SPELLED[b % len(SPELLED)])


def follow(package, a, b):
    return package.relationship_part(SOURCES[a % len(SOURCES)], IDS[b % len(IDS)])


def listing(package, a, b):
    return package.relationships(SOURCES[a % len(SOURCES)])


def remove_part(package, a, b):
    package.remove_part(SPELLED[a % len(SPELLED)])


def add_part(package, a, b):
    return package.add_part(PARTS[a % len(PARTS)], "application/xml", b"<new/>").uri


def set_item(package, a, b):
    return package.set_custom_xml(KEYS[a % len(KEYS)], f"<d{b}/>".encode(), "urn:s" if b % 2 else None).uri


def edit_key(package, a, b):
    """Through the tree, which the package's search has loaded or will load."""
    names = properties_parts(package)
    if names:
        tree = package.xml(names[a % len(names)])
        tree.set_attribute(tree.root, DS, "itemID", KEYS[b % len(KEYS)], "ds")


def replace_properties(package, a, b):
    names = properties_parts(package)
    if names:
        package.part(names[a % len(names)]).replace(properties(KEYS[b % len(KEYS)]))


def load(package, a, b):
    package.xml(SPELLED[a % len(SPELLED)])


CALLS = [add, remove, look_up, follow, listing, remove_part, add_part, set_item, edit_key, replace_properties, load]
# Items are found only once several calls have set them up.
WEIGHTED = [*CALLS, add, remove, set_item, set_item, edit_key]


def outcome(call, package, a, b):
    try:
        return "returned", call(package, a, b)
    except Exception as error:
        return type(error), error.args


def main_relationships(data):
    """The records of the main part's relationships, as an independent reader sees them."""
    text = unzipped(data).get("word/_rels/document.xml.rels")
    return text and [dict(record.attrib) for record in etree.fromstring(text)]


@hypothesis.settings(max_examples=500)
@hypothesis.given(
    st.lists(st.tuples(st.sampled_from(WEIGHTED), st.integers(0, 60), st.integers(0, 60)), min_size=5, max_size=50)
)
def test_each_call_answers_as_on_a_freshly_opened_package(steps):
    package = start()
    for call, a, b in steps:
        fresh = Package(package.bytes())
        assert outcome(call, package, a, b) == outcome(call, fresh, a, b), call.__name__
        data, fresh_data = package.bytes(), fresh.bytes()
        assert unzipped(data) == unzipped(fresh_data)
        assert main_relationships(data) == main_relationships(fresh_data)
    fresh = Package(package.bytes())
    for source in SOURCES:
        assert outcome(listing, package, SOURCES.index(source), 0) == outcome(listing, fresh, SOURCES.index(source), 0)


def test_generated_ids_fill_the_gaps_that_removals_leave():
    package = Package.new()
    added = [package.add_relationship(MAIN, "a:b", "urn:x", "External") for _ in range(40)]
    assert added == [f"rId{number}" for number in range(1, 41)]
    for id in ["rId30", "rId7", "rId12"]:
        package.remove_relationship(MAIN, id)
    package.add_relationship(MAIN, "a:b", "urn:x", "External", "rId41")
    assert [package.add_relationship(MAIN, "a:b", "urn:x", "External") for _ in range(5)] == [
        "rId7",
        "rId12",
        "rId30",
        "rId42",
        "rId43",
    ]
    # Neither "rId010" nor "RID50" is the id "rId10" or "rId50".
    package.remove_relationship(MAIN, "rId10")
    package.add_relationship(MAIN, "a:b", "urn:x", "External", "rId010")
    assert package.add_relationship(MAIN, "a:b", "urn:x", "External") == "rId10"


def test_items_follow_their_properties_through_every_way_of_changing_them():
    package = Package.new()
    assert package.set_custom_xml("{one}", b"<a/>").uri == "/customXml/item1.xml"
    assert package.set_custom_xml("{two}", b"<b/>").uri == "/customXml/item2.xml"
    tree = package.xml("/customXml/itemProps1.xml")
    tree.set_attribute(tree.root, DS, "itemID", "{TWO}", "ds")
    # Both items now have the key; the first in relationship order is replaced.
    assert package.set_custom_xml("{two}", b"<c/>").uri == "/customXml/item1.xml"
    assert package.set_custom_xml("{one}", b"<d/>").uri == "/customXml/item3.xml"
    package.part("/customXml/itemProps3.xml").replace(properties("{three}"))
    assert package.set_custom_xml("{one}", b"<e/>").uri == "/customXml/item4.xml"
    item1 = "/customXml/item1.xml"
    package.remove_relationship(item1, package.relationship_id(item1, "/customXml/itemProps1.xml"))
    assert package.set_custom_xml("{two}", b"<f/>").uri == "/customXml/item2.xml"
    # The number 2 is not free while its properties part stays.
    package.remove_part("/customXml/item2.xml")
    assert package.set_custom_xml("{two}", b"<g/>").uri == "/customXml/item5.xml"
    assert [package.read_part(f"/customXml/item{number}.xml") for number in [1, 3, 4, 5]] == [
        b"<c/>",
        b"<d/>",
        b"<e/>",
        b"<g/>",
    ]
