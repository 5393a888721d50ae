"""Naming, reading and changing parts, and the life of their handles and trees."""

import io
import zipfile

import pytest
from lxml import etree
from support import refused
from support.packages import (
    CONTENT_TYPES,
    MAIN,
    RELATIONSHIPS_TYPE,
    content_types,
    document_entries,
    override,
    package_of,
    relationship,
    relationships,
    unzipped,
    word_type,
    zipped,
)

from tavix._core import Package, Part, Xml

TYPES = "/[Content_Types].xml"
STYLES = "/word/styles.xml"
MIB = 1 << 20
DEAD_TREE = "XML node or document is no longer live"
READ_ONLY = "Signed packages are read-only; only unchanged pass-through saving is supported"


@pytest.fixture
def package():
    return package_of(styles="<w:styles/>", extra={"word/media/": "", "Word/Zebra.PNG": "z", "untyped": ""})


@pytest.mark.parametrize(
    "message, names",
    [
        ("Invalid OPC part URI", ["", "/", "word/document.xml", "/word/"]),
        ("Unsafe OPC part URI", ["//a", "/a//b", "/a/.", "/a./b", "/a/../b"]),
        ("Unsafe character in OPC part URI", ["/[content_types].xml", "/a:b", "/a b", "/ä", "/a\0", "/a\\b"]),
        ("Invalid percent escape in OPC part URI", ["/a%4.xml", "/a%G1", "/a%4", "/a%4/1", "/a%-5", "/a%++"]),
        ("Unsafe/equivalent percent escape in OPC part URI", ["/%41", "/%2F", "/%2e", "/%5c", "/%0A", "/%7f", "/%+5"]),
    ],
)
def test_a_malformed_name_is_refused(package, message, names):
    for name in names:
        with refused(ValueError, f"{message}: {name}"):
            package.part(name)


def test_parts_are_found_in_any_case_and_keep_their_spelling(package):
    odd = "/A%20%C3%a9-._~!$&'()*+,;=@"
    assert package.add_part(odd, "/", b"odd").uri == odd
    expected = [
        TYPES,
        "/_rels/.rels",
        odd,
        "/untyped",
        "/word/_rels/document.xml.rels",
        MAIN,
        STYLES,
        "/Word/Zebra.PNG",
    ]
    for opened in (package, Package(package.bytes())):
        assert opened.part_names() == expected
        assert opened.resolve_part("/WORD/zebra.png") == "/Word/Zebra.PNG"
        assert (opened.read_part(odd.lower()), opened.content_type(odd.upper())) == (b"odd", "/")
    with refused(KeyError, "No such OPC part: /word/Media"):
        package.part("/word/Media")


def test_content_types(package):
    assert package.content_type(STYLES) == word_type("styles")
    assert package.part("/word/zebra.png").content_type == "image/png"
    assert package.content_type("/_rels/.rels") == RELATIONSHIPS_TYPE
    with refused(ValueError, "No content type for OPC part /untyped"):
        package.content_type("/UNTYPED")
    with refused(ValueError, "[Content_Types].xml is package metadata, not a typed OPC part"):
        package.content_type(TYPES)


def test_a_new_content_type_replaces_the_override_at_the_end(package):
    opened = package.bytes()
    package.set_content_type("/word/zebra.png", "image/png")
    assert package.bytes() == opened
    for name, content_type in [(STYLES.upper(), "a/first"), ("/untyped", "a/<&>"), (STYLES, "a/last")]:
        package.set_content_type(name, content_type)
    expected = content_types(override("/untyped", "a/&lt;&amp;&gt;"), override(STYLES, "a/last"))
    assert package.read_part(TYPES).decode() == expected
    assert package.content_type(STYLES) == "a/last"


def test_what_is_no_record_survives_a_change():
    head = (
        f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<t:Types xmlns:t="{CONTENT_TYPES}">\u00a0<!--note-->'
    )
    kept = (
        f'<t:Override PartName="{MAIN}" ContentType="{word_type("document.main")}"> <?pi?>'
        "</t:Override><other>text<a/></other>"
    )
    package = package_of(extra={TYPES[1:]: f"{head}{kept}</t:Types>"})
    package.add_part("/a", "a/b", b"")
    assert package.read_part(TYPES).decode() == f'{head}{kept}<t:Override PartName="/a" ContentType="a/b"/></t:Types>'


def test_a_part_has_one_shared_tree(package):
    tree = package.xml(STYLES)
    assert tree.same_state(package.part(STYLES.upper()).xml)
    assert package.owner(tree) == STYLES
    tree.set_attribute(tree.root, "", "edited", "yes")
    assert package.part(STYLES).read_bytes() == unzipped(package.bytes())[STYLES[1:]] == tree.bytes()
    assert b'edited="yes"' in tree.bytes()

    other = Package(package.bytes())
    assert package.same_state(package) and not package.same_state(other)
    for stranger in (other.xml(STYLES), Xml(tree.bytes())):
        with refused(ValueError, "Element does not belong to this package"):
            package.owner(stranger)
    for name in (TYPES, "/_RELS/.rels"):
        with refused(ValueError, "Use scoped content-type and relationship APIs for package metadata"):
            package.part(name).xml


def test_a_part_that_does_not_parse_can_be_mended(package):
    with pytest.raises(ValueError):
        package.xml("/untyped")
    assert package.part("/untyped").replace(b"<a/>").xml.bytes() == b"<a/>"


def remove_and_add_again(package, content):
    package.remove_part(STYLES)
    return package.add_part(STYLES.upper(), "a/b", content)


@pytest.mark.parametrize("same", [False, True], ids=["other bytes", "the bytes of its edited tree"])
@pytest.mark.parametrize(
    "change",
    [
        lambda package, content: package.replace_part(STYLES.upper(), content),
        lambda package, content: package.part(STYLES).replace(content),
        remove_and_add_again,
    ],
)
def test_replacing_a_part_ends_its_handles_and_its_tree(package, change, same):
    old, tree = package.part(STYLES), package.xml(STYLES)
    tree.set_attribute(tree.root, "", "edited", "yes")
    content = tree.bytes() if same else b"<new/>"
    new = change(package, content)

    # A part that comes back after its removal is spelt anew; a replaced one keeps its spelling.
    assert (old.uri, new.uri) == (STYLES, STYLES.upper() if change is remove_and_add_again else STYLES)
    assert new.xml.bytes() == unzipped(package.bytes())[new.uri[1:]] == content
    for use in (lambda: old.xml, lambda: old.content_type, old.read_bytes, lambda: old.replace(b"")):
        with refused(ReferenceError, "Package part was removed or replaced"):
            use()
    for use in (tree.bytes, lambda: package.owner(tree)):
        with refused(ReferenceError, DEAD_TREE):
            use()


def test_removing_a_part_takes_all_that_belongs_to_it():
    outside = relationship("outside", "a:b", STYLES, "External")
    kept = relationship("kept", "a:b", "styles.xml.png")
    package = package_of(
        styles="<w:styles/>",
        types=[override("/word/_rels/styles.xml.rels", RELATIONSHIPS_TYPE)],
        related=[outside, relationship("again", "a:b", "./STYLES.xml#a"), kept],
        extra={
            "word/_rels/Styles.xml.rels": relationships(relationship("self", "a:b", "styles.xml")),
            "_rels/absent.rels": relationships(relationship("far", "a:b", "word/styles.xml")),
            "_rels/untouched.rels": relationships(" ", kept).replace('"', "'"),
        },
    )
    expected = unzipped(package.bytes())
    del expected["word/styles.xml"], expected["word/_rels/Styles.xml.rels"]
    expected[TYPES[1:]] = content_types().encode()
    expected["word/_rels/document.xml.rels"] = relationships(outside, kept).encode()
    expected["_rels/absent.rels"] = relationships().replace("></Relationships>", "/>").encode()

    package.remove_part(STYLES)
    assert unzipped(package.bytes()) == expected
    assert sorted(package.part_names()) == sorted(f"/{name}" for name in expected)
    assert [item["id"] for item in package.relationships(MAIN)] == ["outside", "kept"]
    package.add_part(STYLES, "a/b", b"")
    assert package.relationships(STYLES) == []


def spellings(package, name):
    """How the part `name` is spelt by our package, by one opened afresh from its bytes, by the archive's entries
    and by the content types' Override records."""
    data = package.bytes()
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        entries = ["/" + entry for entry in archive.namelist()]
        types = etree.fromstring(archive.read(TYPES[1:]))
    overrides = [record.get("PartName") for record in types.iter(f"{{{CONTENT_TYPES}}}Override")]
    fresh = Package(data)

    def same(names):
        return [other for other in names if other.lower() == name.lower()]

    return {
        "handle": [package.part(name.swapcase()).uri],
        "names": same(package.part_names()),
        "fresh handle": [fresh.part(name.swapcase()).uri],
        "fresh names": same(fresh.part_names()),
        "entries": same(entries),
        "overrides": same(overrides),
    }


def spelt(name):
    """What `spellings` says of a part that is spelt `name` everywhere, once."""
    return dict.fromkeys(["handle", "names", "fresh handle", "fresh names", "entries", "overrides"], [name])


EXTRA = "/word/Extra1.xml"


def with_relationship(package, name):
    package.add_relationship(name, "a:b", "target.xml", "External")


@pytest.mark.parametrize(
    "gone, again, content_type",
    [
        (EXTRA, "/word/extra1.xml", "a/b"),
        ("/Word/Zebra.PNG", "/word/zebra.png", "image/png"),
        # Removed with its part, and written again for the relationship of the part that takes its place.
        ("/word/_rels/Extra1.xml.rels", "/WORD/_rels/EXTRA1.XML.rels", RELATIONSHIPS_TYPE),
    ],
    ids=["added part", "part of the archive", "relationship part"],
)
def test_a_part_added_where_one_was_removed_is_spelt_as_given(package, gone, again, content_type):
    package.add_part(EXTRA, "a/b", b"<first/>")
    with_relationship(package, EXTRA)
    old = package.part(gone)
    package.remove_part(EXTRA)
    if gone.endswith(".rels"):
        source = again.replace("_rels/", "").removesuffix(".rels")
        package.add_part(source, "a/b", b"<again/>")
        with_relationship(package, source)
    else:
        if gone != EXTRA:
            package.remove_part(gone)
        package.add_part(again, content_type, b"<again/>")

    assert spellings(package, again) == spelt(again)
    assert package.content_type(again) == content_type
    with refused(ReferenceError, "Package part was removed or replaced"):
        old.read_bytes()


def test_a_part_added_where_one_was_removed_is_written_as_a_new_part():
    gone = zipfile.ZipInfo("word/Gone.bin", date_time=(2001, 2, 3, 4, 5, 6))
    gone.compress_type, gone.external_attr = zipfile.ZIP_STORED, 0o100600 << 16
    package = Package(zipped({**document_entries(), gone: b"gone"}))
    package.remove_part("/word/gone.bin")
    for name in ("/word/gone.bin", "/word/fresh.bin"):
        package.add_part(name, "a/b", b"new")

    def kept(info):
        return info.compress_type, info.date_time, info.external_attr

    with zipfile.ZipFile(io.BytesIO(package.bytes())) as archive:
        written = {info.filename: kept(info) for info in archive.infolist()}
    assert list(written)[-2:] == ["word/fresh.bin", "word/gone.bin"]  # After those of the archive, by name.
    assert written["word/gone.bin"] == written["word/fresh.bin"] != kept(gone)

def test_a_custom_xml_item_in_the_place_of_a_removed_one_is_spelt_as_its_number():
    package = Package.new()
    for name in ("/customXml/Item1.xml", "/customXml/ITEMPROPS1.xml"):
        package.add_part(name, "application/xml", b"<gone/>")
        package.remove_part(name)
    item = package.set_custom_xml("{id}", b"<new/>")
    assert item.uri == "/customXml/item1.xml"
    for name in (item.uri, "/customXml/itemProps1.xml"):
        assert spellings(package, name) == spelt(name)
    assert Package(package.bytes()).read_part(item.uri) == b"<new/>"


METADATA = "Use content-type/relationship operations for OPC metadata"
SIGNING = "Creating digital signatures is unsupported"


@pytest.mark.parametrize(
    "method, arguments, message",
    [
        ("add_part", (TYPES, "a/b", b""), METADATA),
        ("add_part", ("/a/_RELS/b.Rels", "a/b", b""), METADATA),
        ("add_part", ("/_XMLsignatures/a", "a/b", b""), SIGNING),
        ("add_part", (STYLES.upper(), "digital-signature", b""), "OPC part already exists"),
        ("add_part", ("/word/Media", "a/b", b""), "OPC part already exists"),
        ("add_part", ("/a", "digital-signature", b""), SIGNING),
        ("add_part", ("/a", "bad", bytes(256 * MIB + 1)), "Part exceeds the 256 MiB limit"),
        *(
            ("add_part", ("/a", bad, b""), "Invalid content type")
            for bad in ["ab", "a/b; c", "a/\x7f", "a/\u2003", "a/\uffff"]
        ),
        ("add_part", ("/a", "a/" + "b" * MIB, b""), "XML attribute exceeds the 1 MiB limit"),
        ("set_content_type", (STYLES, "a/" + "&" * (MIB // 4)), "XML attribute exceeds the 1 MiB limit"),
        ("set_content_type", (STYLES, "a/digital-signature"), SIGNING),
        ("set_content_type", (MAIN, "a/b"), "The DOCX main part content type cannot be changed"),
        ("set_content_type", (TYPES, "application/xml"), METADATA),
        ("replace_part", ("/_rels/.rels", b""), METADATA),
        ("remove_part", ("/_rels/.rels",), METADATA),
        ("remove_part", (MAIN.upper(),), "The DOCX main part cannot be removed"),
    ],
)
def test_a_refused_change_changes_nothing(package, method, arguments, message):
    before = package.bytes(), package.part_names(), package.content_type(STYLES)
    with refused(ValueError, message):
        getattr(package, method)(*arguments)
    assert (package.bytes(), package.part_names(), package.content_type(STYLES)) == before


@pytest.mark.parametrize(
    "signature",
    [
        {"extra": {"_XMLSignatures/origin.sigs": ""}},
        {"types": [override("/absent", "a/digital-signature+xml")]},
        {"related": [relationship("a", "urn:/digital-signature/origin", "absent")]},
    ],
)
def test_a_signed_package_is_read_only(signature):
    package = package_of(styles="<w:styles/>", **signature)
    opened, tree = package.bytes(), package.xml(STYLES)
    with refused(ValueError, "Signed packages are read-only"):
        tree.set_attribute(tree.root, "", "a", "b")
    for change in (
        lambda: package.add_part("malformed", "a/b", b""),
        lambda: package.replace_part(STYLES, b""),
        lambda: package.remove_part(STYLES),
        lambda: package.set_content_type(MAIN, "a/b"),
        lambda: package.add_relationship("/absent", "a:b", "c", "Neither"),
        lambda: package.remove_relationship(MAIN, "styles"),
    ):
        with refused(ValueError, READ_ONLY):
            change()
    package.set_content_type(STYLES, word_type("styles"))
    package.replace_part(STYLES, package.read_part(STYLES))
    assert package.bytes() == opened
    with refused(ReferenceError, DEAD_TREE):
        tree.delete(0)


def test_a_part_is_made_only_by_its_package():
    with pytest.raises(TypeError):
        Part()
