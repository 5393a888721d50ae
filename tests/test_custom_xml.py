"""Custom XML data items."""

import io

import docx
import pytest
from support import refused
from support.packages import MAIN, relationship_type, signed
from support.parts import relate
from support.validation import package_issues

from tavix._core import Package

DS = "http://schemas.openxmlformats.org/officeDocument/2006/customXml"
PROPERTIES_TYPE = "application/vnd.openxmlformats-officedocument.customXmlProperties+xml"


def add_foreign_item(package, uri, attributes):
    relate(package, "customXml", uri, b"<old/>", "application/xml")
    properties = f'<x:anything xmlns:x="{DS}" {attributes}/>'.encode()
    relate(package, "customXmlProps", uri + ".props", properties, PROPERTIES_TYPE, source=uri)


def test_items_are_stored_with_their_properties_and_survive_saving():
    package = Package.new()
    assert package.set_custom_xml("{abc}", b"never parsed").uri == "/customXml/item1.xml"
    assert package.set_custom_xml("a&b", b"<b/>", 'urn:"b"').content_type == "application/xml"
    assert package_issues(package) == []

    items = docx.Document(io.BytesIO(package.bytes())).part.rels.values()
    found = []
    for item in (
        relationship.target_part for relationship in items if relationship.reltype == relationship_type("customXml")
    ):
        properties = item.rels.part_with_reltype(relationship_type("customXmlProps"))
        assert properties.content_type == PROPERTIES_TYPE
        found.append((item.partname, item.blob, properties.partname, properties.blob.decode()))
    references = '<ds:schemaRefs><ds:schemaRef ds:uri="urn:&quot;b&quot;"/></ds:schemaRefs>'
    start = f'<ds:datastoreItem xmlns:ds="{DS}" ds:itemID='
    assert found == [
        ("/customXml/item1.xml", b"never parsed", "/customXml/itemProps1.xml", start + '"{ABC}"/>'),
        (
            "/customXml/item2.xml",
            b"<b/>",
            "/customXml/itemProps2.xml",
            f'{start}"A&amp;B">{references}</ds:datastoreItem>',
        ),
    ]


def test_an_item_with_the_same_id_in_upper_case_is_replaced_and_keeps_its_properties():
    package = Package.new()
    add_foreign_item(package, "/data/Other.xml", 'x:itemID="other"')
    add_foreign_item(package, "/data/Street.xml", 'x:itemID="straße-é"')
    old, names, properties = (
        package.part("/data/street.xml"),
        package.part_names(),
        package.read_part("/data/Street.xml.props"),
    )

    part = package.set_custom_xml("STRASSE-É", b"<new/>", "urn:ignored")
    assert (part.uri, part.read_bytes()) == ("/data/Street.xml", b"<new/>")
    assert (package.part_names(), package.read_part("/data/Street.xml.props")) == (names, properties)
    with refused(ReferenceError, "Package part was removed or replaced"):
        old.read_bytes()


def test_a_new_item_passes_over_what_is_no_match_and_over_taken_numbers():
    package = Package.new()
    package.add_relationship(MAIN, relationship_type("customXml"), "urn:elsewhere", "External")
    add_foreign_item(package, "/customXml/ITEM1.xml", 'itemID="A"')
    package.add_part("/customXml/itemProps2.xml", "text/plain", b"")
    assert package.set_custom_xml("A", b"<a/>").uri == "/customXml/item3.xml"


@pytest.mark.parametrize(("item_id", "schema_uri"), [("\0", None), ("a", "\x01")])
def test_properties_that_cannot_be_written_change_nothing(item_id, schema_uri):
    package = Package.new()
    before = package.bytes()
    with refused(ValueError, "Illegal XML character"):
        package.set_custom_xml(item_id, b"<a/>", schema_uri)
    assert package.bytes() == before


def test_a_signed_package_accepts_only_what_it_already_holds():
    package = Package.new()
    package.set_custom_xml("a", b"<a/>")
    package = signed(package)
    assert package.set_custom_xml("a", b"<a/>").uri == "/customXml/item1.xml"
    for item_id in "ab":
        with refused(ValueError, "Signed packages are read-only; only unchanged pass-through saving is supported"):
            package.set_custom_xml(item_id, b"<b/>")
