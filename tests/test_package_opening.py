"""Opening an archive: what is accepted, and the first reason for which anything else is refused."""

import struct
import zipfile
import zlib

import hypothesis
import hypothesis.strategies as st
import pytest
from support import refused
from support.markup import W
from support.packages import (
    CONTENT_TYPES,
    MAIN,
    RELATIONSHIPS,
    content_types,
    document_entries,
    docx,
    override,
    package_of,
    relationship,
    relationships,
    unzipped,
    word_type,
    zipped,
)
from support.zip_surgery import patched, with_entry

from tavix._core import Package

MIB = 1 << 20
GOOD = docx(extra={"a.png": b"first" * 20, "b.png": b"second" * 20})
DISAGREES = "ZIP local-header name, flags or compression method disagrees with the central directory"
ONE_MAIN = "DOCX needs exactly one internal officeDocument package relationship"
STRICT_MAIN = "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument"


def ending(data=GOOD, **fields):
    return patched(data, "end", **fields)


def central(name="a.png", data=GOOD, **fields):
    return patched(data, "central", name, **fields)


def local(name="a.png", data=GOOD, **fields):
    return patched(data, "local", name, **fields)


def both(name="a.png", data=GOOD, **fields):
    return central(name, local(name, data, **fields), **fields)


def named(*names):
    return docx(extra=dict.fromkeys(names, b""))


def renamed_by_field(checked_name):
    field = b"\1" + struct.pack("<I", zlib.crc32(checked_name)) + b"other.png"
    return with_entry("a.png", extra=struct.pack("<HH", 0x7075, len(field)) + field)


def zip64_compressed_size(size):
    return central(data=with_entry("a.png", extra=struct.pack("<HHQ", 1, 8, size)), compressed_size=0xFFFFFFFF)


def self_extracting():
    return zipped(document_entries(), prefix=b"MZ" + bytes(100))


def bombs(count):
    data = named(*(f"{n}.png" for n in range(count)))
    for n in range(count):
        data = central(f"{n}.png", data, size=256 * MIB)
    return data


def grow(amount):
    return lambda value: value + amount


MALFORMED_ARCHIVES = {
    "compound file": (lambda: b"\xd0\xcf\x11\xe0" + GOOD, "Encrypted/compound Office packages are unsupported"),
    "empty": (lambda: b"", "Missing or malformed ZIP end-of-central-directory record"),
    "cut short": (lambda: GOOD[:-1], "Missing or malformed ZIP end-of-central-directory record"),
    "trailing byte": (lambda: GOOD + b"\0", "Missing or malformed ZIP end-of-central-directory record"),
    "zip64 locator": (lambda: GOOD[:-22] + b"PK\6\7" + bytes(16) + GOOD[-22:], "ZIP64 archives are unsupported"),
    "zip64 count before disks": (lambda: ending(count=0xFFFF), "ZIP64 archives are unsupported"),
    "zip64 offset": (lambda: ending(offset=0xFFFFFFFF), "ZIP64 archives are unsupported"),
    "second disk": (lambda: ending(disk=1), "Multidisk ZIP archives are unsupported"),
    "disks before count": (lambda: ending(count=10_001), "Multidisk ZIP archives are unsupported"),
    "count before walk": (lambda: ending(count=10_001, count_here=10_001), "Archive exceeds the 10,000 entry limit"),
    "unadjusted prefix": (lambda: b"MZ" + GOOD, "Invalid ZIP central-directory bounds"),
    "count too high": (lambda: ending(count=6, count_here=6), "Truncated ZIP central directory"),
    "count too low": (lambda: ending(count=4, count_here=4), "ZIP central-directory count does not cover every entry"),
    "central signature": (lambda: central(signature=0), "Invalid ZIP central-directory entry count"),
    "long comment": (lambda: central("b.png", comment_size=1), "ZIP central-directory entry exceeds its bounds"),
    "same name": (lambda: GOOD.replace(b"b.png", b"a.png"), "Duplicate ZIP entry names are forbidden"),
    "prefix": (self_extracting, "Prefixed/self-extracting ZIP archives are unsupported"),
    "header past the end": (
        lambda: central(offset=len(GOOD) - 29),
        "Invalid or unsupported ZIP archive: Truncated ZIP local header",
    ),
    "encrypted before method": (lambda: both(flags=1, method=99), "Encrypted ZIP entries are unsupported"),
    "link before method": (lambda: central(attributes=0o120777 << 16, method=12), "Symlink ZIP entries are forbidden"),
    "method before agreement": (lambda: central(method=12), "Only Stored and Deflated ZIP entries are supported"),
    "local signature": (lambda: local(signature=0), DISAGREES),
    "local flags": (lambda: local(flags=8), DISAGREES),
    "local method": (lambda: local(method=0), DISAGREES),
    "local name": (lambda: GOOD.replace(b"a.png", b"c.png", 1), DISAGREES),
    "local name past the end": (lambda: local(name_size=0xFFFF), DISAGREES),
    "code page name": (lambda: both("é.png", named("é.png"), flags=0), "Non-UTF-8 ZIP entry names are unsupported"),
    "false UTF-8": (
        lambda: named("é.png").replace("é".encode(), b"\xff\xff"),
        "Non-UTF-8 ZIP entry names are unsupported",
    ),
    "renaming field": (lambda: renamed_by_field(b"a.png"), "Non-UTF-8 ZIP entry names are unsupported"),
    "traversal": (lambda: named("../evil"), "Unsafe OPC part URI: /../evil"),
    "absolute": (lambda: named("/etc/passwd"), "Unsafe OPC part URI: //etc/passwd"),
    "backslash": (lambda: named("a\\b"), "Unsafe character in OPC part URI: /a\\b"),
    "other case": (lambda: named("WORD/document.xml"), "Duplicate/equivalent OPC part names are forbidden"),
    "file and directory": (lambda: named("a", "a/"), "Duplicate/equivalent OPC part names are forbidden"),
    "one bomb": (lambda: central(size=256 * MIB + 1), "ZIP entry exceeds the 256 MiB uncompressed limit"),
    "four bombs": (lambda: bombs(4), "Archive exceeds the 1 GiB uncompressed limit"),
    "wrapping size": (lambda: zip64_compressed_size(2**64 - 1), "ZIP offset overflow"),
    "into the directory": (lambda: central("b.png", compressed_size=grow(1)), "Invalid ZIP entry bounds"),
    "overlap": (lambda: central(compressed_size=grow(1)), "Overlapping ZIP entries are forbidden"),
    "overlap comes last": (
        lambda: both("b.png", central(compressed_size=grow(1)), flags=1),
        "Encrypted ZIP entries are unsupported",
    ),
    "metadata bomb": (lambda: central("_rels/.rels", size=8 * MIB + 1), "OPC metadata exceeds the 8 MiB limit"),
}


@pytest.mark.parametrize("build, message", MALFORMED_ARCHIVES.values(), ids=MALFORMED_ARCHIVES)
def test_a_malformed_archive_is_refused(build, message):
    data = build()
    with refused(ValueError, message):
        Package(data)


def test_metadata_in_utf16_cannot_decode_past_its_limit():
    swelling = f"<Relationships><!--{'€' * (3 * MIB)}--></Relationships>".encode("utf-16")
    with refused(ValueError, "XML exceeds the decoded byte limit"):
        Package(docx(extra={"_rels/.rels": swelling}))


def test_the_size_limit_comes_first():
    with refused(ValueError, "Archive exceeds the 512 MiB limit"):
        Package(bytes(512 * MIB + 1))
    with refused(ValueError, "Missing or malformed ZIP end-of-central-directory record"):
        Package(bytes(512 * MIB))


UNUSUAL_ARCHIVES = {
    "longest comment, with a false end record": lambda: zipped(document_entries(), comment=b"PK\5\6".ljust(0xFFFF)),
    "outdated renaming field": lambda: renamed_by_field(b"earlier.png"),
    "size in a zip64 field": lambda: zip64_compressed_size(0),
    "padding for extra fields": lambda: with_entry("a.png", extra=b"\0\0"),
    "bombs within the limits": lambda: bombs(3),
}


@pytest.mark.parametrize("build", UNUSUAL_ARCHIVES.values(), ids=UNUSUAL_ARCHIVES)
def test_an_unusual_archive_opens(build):
    data = build()
    assert Package(data).bytes() == data


@pytest.mark.parametrize("method", [zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED])
@pytest.mark.parametrize(
    "fields, message",
    [
        ({"crc": 1}, "Invalid or unsupported ZIP archive: Invalid checksum"),
        ({"size": grow(-1)}, "ZIP payload size does not match the bounded index"),
        ({"size": grow(1)}, "ZIP payload size does not match the bounded index"),
        ({"size": 256 * MIB}, "ZIP payload size does not match the bounded index"),
    ],
)
def test_damage_shows_when_the_entry_is_read_and_blocks_a_changed_save(method, fields, message):
    data = central(data=zipped(document_entries(extra={"a.png": b"picture" * 9000}), method), **fields)
    package = Package(data)
    with refused(ValueError, message):
        package.read_part("/a.png")
    assert package.bytes() == data
    package.add_part("/b.png", "image/png", b"")
    with refused(ValueError, message):
        package.bytes()
    package.remove_part("/a.png")
    assert "a.png" not in unzipped(package.bytes())


@pytest.mark.parametrize("stream, fault", [(b"\x07", "corrupt"), (b"\x01\x09\x00\xf6\xffhalf", "incomplete")])
def test_a_broken_deflate_stream_is_refused(stream, fault):
    data = both(data=with_entry("a.png", stream), method=8, size=9)
    with refused(ValueError, f"Invalid or unsupported ZIP archive: {fault} deflate stream"):
        Package(data).read_part("/a.png")


@hypothesis.settings(max_examples=400)
@hypothesis.given(st.dictionaries(st.integers(0, len(GOOD) - 1), st.integers(0, 255), min_size=1, max_size=3))
def test_damage_anywhere_is_refused_or_harmless(changes):
    try:
        package = Package(bytes(changes.get(offset, byte) for offset, byte in enumerate(GOOD)))
        package.add_part("/c.png", "image/png", b"third")
        saved = package.bytes()
    except (ValueError, KeyError):
        return
    assert {name: Package(saved).read_part(f"/{name}") for name in ("a.png", "b.png")}.items() <= unzipped(GOOD).items()


def types(*records):
    return {"[Content_Types].xml": content_types(*records)}


def orphan(*records):
    """Every relationship part is checked, even one whose source is absent."""
    return {"_rels/absent.xml.rels": relationships(*records)}


def root(*records):
    return {"_rels/.rels": relationships(*records)}


@pytest.mark.parametrize(
    "entries, message",
    [
        ({"[Content_Types].xml": "<Types/>"}, "Invalid OPC metadata root"),
        ({"_rels/.rels": f'<Types xmlns="{RELATIONSHIPS}"/>'}, "Invalid OPC metadata root"),
        (types("text"), "Unexpected text in OPC metadata"),
        (types("<Default>text</Default>"), "Unexpected text in OPC metadata"),
        (types("<Default/><Other/>"), "Unsupported OPC metadata element: Other"),
        (types("<Default><a/></Default>"), "OPC metadata records cannot contain elements"),
        (types('<a xmlns="urn:a">' * 129, "</a>" * 129), "XML exceeds the depth limit of 256"),
        (types("<Default/>"), "Missing Extension on OPC Default"),
        (types('<Default Extension="a" ContentType=""/>'), "Missing ContentType on OPC Default"),
        (types('<Default Extension="XML"/>'), "Duplicate content-type record"),
        (types(override(MAIN.upper(), "a/b")), "Duplicate content-type record"),
        (types(override("a.xml", "a/b")), "Invalid OPC part URI: a.xml"),
        (orphan('<Relationship xmlns:p="urn:p" p:Id="a"/>'), "Missing Id on OPC Relationship"),
        (orphan('<Relationship Id="a"/>'), "Missing Target on OPC Relationship"),
        (orphan('<Relationship Id="a" Target="b"/>'), "Missing Type on OPC Relationship"),
        (orphan('<Relationship Id="a" TargetMode=""/>'), "Invalid relationship TargetMode"),
        (
            orphan(relationship("a", "a:b", "c"), '<Relationship Id="a"/>'),
            "Duplicate relationship Id within one source part",
        ),
        (orphan(relationship("a", "a:b", "../c")), "Relationship target escapes the package root"),
        ({"word/_rels/.rels": relationships()}, "Invalid OPC part URI: /word/"),
        ({"_rels/.rels": None}, ONE_MAIN),
        (root(relationship("a", "officeDocument", MAIN, "External")), ONE_MAIN),
        (root(relationship("a", "officeDocument", MAIN), relationship("b", STRICT_MAIN, MAIN)), ONE_MAIN),
        (
            {"[Content_Types].xml": content_types().replace("document.main", "template.main")},
            "The officeDocument part is not a DOCX document main part",
        ),
        ({"[Content_Types].xml": f'<Types xmlns="{CONTENT_TYPES}"/>'}, f"No content type for OPC part {MAIN}"),
    ],
    ids=lambda value: value if isinstance(value, str) else "",
)
def test_malformed_metadata_is_refused(entries, message):
    with refused(ValueError, message):
        package_of(extra=entries)


@pytest.mark.parametrize("part", ["/[Content_Types].xml", MAIN])
def test_an_essential_part_must_exist(part):
    with refused(KeyError, f"No such OPC part: {part}"):
        package_of(extra={part[1:]: None})


def test_the_main_part_is_found_by_a_strict_relationship_in_any_case():
    assert package_of(extra=root(relationship("a", STRICT_MAIN, "./WORD/Document.XML#top"))).main_part == MAIN


def test_a_new_package():
    package = Package.new()
    assert package.part_names() == ["/[Content_Types].xml", "/_rels/.rels", MAIN]
    assert package.content_type(package.main_part) == word_type("document.main")
    entries = unzipped(package.bytes())
    assert entries[MAIN[1:]].decode() == f'<w:document xmlns:w="{W}"><w:body/></w:document>'
    assert entries["_rels/.rels"].decode() == relationships(relationship("rId1", "officeDocument", MAIN[1:]))
