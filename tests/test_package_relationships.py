"""Following, adding and removing relationships."""

import itertools
import subprocess
import sys

import hypothesis
import hypothesis.strategies as st
import pytest
from lxml import etree
from support import refused
from support.packages import (
    MAIN,
    RELATIONSHIPS_TYPE,
    content_types,
    override,
    package_of,
    relationship,
    relationship_type,
    relationships,
    unzipped,
)

from tavix._core import Package, declared_part

MIB = 1 << 20
PICTURE = "/word/media/Picture.png"
MAIN_RELS = "/word/_rels/document.xml.rels"
BAD_TEXT = "Invalid relationship type or target"


@pytest.fixture
def package():
    related = [
        relationship("rId1", "hyperlink", PICTURE, "External"),
        relationship("RID2", "image", "media/picture.PNG"),
        relationship("rId3", "image", "gone.png"),
    ]
    return package_of(related=related, extra={PICTURE[1:]: "", "top.xml": "", "_rels/top.xml.rels/": ""})


def test_following_relationships(package):
    assert [list(item.items()) for item in package.relationships(MAIN.upper())[:2]] == [
        [("id", "rId1"), ("type", relationship_type("hyperlink")), ("target", PICTURE), ("target_mode", "External")],
        [
            ("id", "RID2"),
            ("type", relationship_type("image")),
            ("target", "media/picture.PNG"),
            ("target_mode", "Internal"),
        ],
    ]
    assert package.relationships(PICTURE) == package.relationships("/[Content_Types].xml") == []
    assert package.relationship_part(MAIN, "rId1") is None
    assert package.relationship_part(MAIN, "RID2") == PICTURE
    assert package.relationship_id(MAIN, PICTURE.lower()) == "RID2"
    assert package.relationship_id("/", MAIN) == "rId1"
    for lookup, message in [
        (lambda: package.relationships("/absent"), "No such OPC part: /absent"),
        (lambda: package.relationship_part(MAIN, "rId2"), "No such relationship in this scope"),
        (lambda: package.relationship_part(MAIN, "rId3"), "No such OPC part: /word/gone.png"),
        (lambda: package.relationship_id(MAIN, "/top.xml"), "No relationship to that part in this scope"),
        (lambda: package.remove_relationship(PICTURE, "rId1"), "No such relationship in this scope"),
        (lambda: package.add_relationship(MAIN, "a:b", "gone.png"), "No such OPC part: /word/gone.png"),
    ]:
        with refused(KeyError, message):
            lookup()


@pytest.mark.parametrize(
    "source, target",
    [
        (MAIN, "../top.xml"),
        (MAIN, "/TOP.xml#a?b:c"),
        (MAIN, "./a/.././../top.xml"),
        ("/", "top.xml"),
        ("/", "a//../../top.xml"),
    ],
)
def test_a_target_resolves_against_its_source(package, source, target):
    assert package.relationship_target(source, target) == "/top.xml"


@pytest.mark.parametrize(
    "target, message",
    [
        *(
            (bad, f"Unsafe internal relationship target: {bad}")
            for bad in ["urn:x#y", "c:/x", "a?b", "a\\b", "//host/a"]
        ),
        ("../../top.xml", "Relationship target escapes the package root"),
        ("a/b:c", "Unsafe character in OPC part URI: /word/a/b:c"),
        ("#only", "Invalid OPC part URI: /word/"),
        ("..", "Invalid OPC part URI: /"),
        ("_rels/document.xml.rels", "Internal relationships cannot target package metadata"),
        ("../[Content_Types].xml", "Internal relationships cannot target package metadata"),
    ],
)
def test_an_unsafe_target_is_refused(package, target, message):
    with refused(ValueError, message):
        package.relationship_target(MAIN, target)


def test_a_target_takes_its_folder_from_the_source_and_not_from_the_relationship_part():
    package = package_of(
        extra={"WORD/_rels/document.xml.rels": relationships(relationship("a", "comments", "gone.xml"))}
    )
    with refused(KeyError, "No such OPC part: /word/gone.xml"):
        declared_part(package, "WordprocessingCommentsPart")


def test_the_first_relationship_of_a_part_makes_its_relationship_part(package):
    assert package.add_relationship(PICTURE.upper(), relationship_type("officeDocument"), "../document.xml") == "rId1"
    assert (
        package.add_relationship(PICTURE, "a:b", 'urn:"é"&', target_mode="External", relationship_id="RID1") == "RID1"
    )
    saved, name = unzipped(package.bytes()), "word/media/_rels/Picture.png.rels"
    assert saved[name].decode() == relationships(
        relationship("rId1", "officeDocument", "../document.xml", "Internal"),
        relationship("RID1", "a:b", "urn:&quot;é&quot;&amp;", "External"),
    )
    assert saved["[Content_Types].xml"].decode() == content_types(override(f"/{name}", RELATIONSHIPS_TYPE))


@pytest.mark.parametrize(
    "arguments, message",
    [
        ((MAIN_RELS, "a:b", MAIN, "Neither"), "Use content-type/relationship operations for OPC metadata"),
        ((MAIN, "bad", MAIN, "internal"), "TargetMode must be Internal or External"),
        ((MAIN, "custom", MAIN), BAD_TEXT),
        ((MAIN, "a:b ", MAIN), BAD_TEXT),
        *(((MAIN, "a:b", bad, "External"), BAD_TEXT) for bad in ["", "a\u00a0b", "a\0", "\ufffe"]),
        ((MAIN, "a:/digital-signature/b", MAIN), "Creating digital signatures is unsupported"),
        (("/", relationship_type("officeDocument"), MAIN), "The DOCX already has its officeDocument relationship"),
        ((MAIN, "a:b", "urn:x"), "Unsafe internal relationship target: urn:x"),
        ((PICTURE, "a:b", MAIN, "Internal", "1abc"), 'Invalid XML local name "1abc"'),
        ((MAIN, "a:b", MAIN, "Internal", "RID2"), "Relationship Id already exists in this scope"),
        ((PICTURE, "a:b", "x" * (MIB + 1), "External"), "XML attribute exceeds the 1 MiB limit"),
        (("/top.xml", "a:b", MAIN), "OPC part already exists"),
    ],
)
def test_a_refused_addition_changes_nothing(package, arguments, message):
    before = package.bytes(), package.relationships(arguments[0])
    with refused(ValueError, message):
        package.add_relationship(*arguments)
    assert (package.bytes(), package.relationships(arguments[0])) == before


def test_the_main_relationship_stays(package):
    with refused(ValueError, "The main officeDocument relationship cannot be removed"):
        package.remove_relationship("/", "rId1")


def test_a_relationship_part_fills_to_exactly_its_limit(package):
    def add(id, size):
        package.add_relationship(MAIN, "a:b", "x" * size, "External", id)

    for id in "abcdefg":
        add(id, MIB)
    room = 8 * MIB - len(package.read_part(MAIN_RELS)) - len(relationship("h", "a:b", "", "External"))
    with refused(ValueError, "OPC metadata exceeds the 8 MiB limit"):
        add("h", room + 1)
    add("h", room)
    assert len(Package(package.bytes()).read_part(MAIN_RELS)) == 8 * MIB
    package.remove_relationship(MAIN, "a")
    add("i", MIB)
    with refused(ValueError, "OPC metadata exceeds the 8 MiB limit"):
        add("j", 1)


def test_an_addition_that_could_not_be_read_back_is_refused_at_once():
    padded = relationships().replace(">", f' xmlns:p="{"x" * (MIB - 200)}">', 1)
    package = package_of(extra={MAIN_RELS[1:]: padded})
    for _ in range(63):
        package.add_relationship(MAIN, "a:b", MAIN)
    with refused(ValueError, "XML exceeds the 64 MiB namespace-context limit"):
        package.add_relationship(MAIN, "a:b", MAIN)
    assert len(Package(package.bytes()).relationships(MAIN)) == 63


@hypothesis.given(st.lists(st.sampled_from(["add", "read", "reopen"]) | st.integers(0, 9), max_size=30))
def test_any_run_of_additions_and_removals_matches_a_plain_list(steps):
    ids = ["rId3", "rId01", "RID1"]
    package = package_of(related=[relationship(id, "a:b", MAIN) for id in ids])
    for step in [*steps, "read"]:
        if step == "add":
            ids.append(next(id for n in itertools.count(1) if (id := f"rId{n}") not in ids))
            assert package.add_relationship(MAIN, "a:b", MAIN) == ids[-1]
        elif step == "read":
            assert [record.get("Id") for record in etree.fromstring(package.read_part(MAIN_RELS))] == ids
        elif step == "reopen":
            package = Package(package.bytes())
        elif ids:
            package.remove_relationship(MAIN, ids.pop(step % len(ids)))
        assert [item["id"] for item in package.relationships(MAIN)] == ids


def test_the_garbage_collector_may_use_the_package_while_a_result_is_built():
    # In a process of its own, since the failure would be a deadlock.
    code = """
import gc
from tavix._core import Package
package, seen = Package.new(), []
for _ in range(300):
    package.add_relationship("/", "a:b", "c", "External")
gc.callbacks.append(lambda phase, info: seen.append(package.main_part))
gc.set_threshold(50)
gc.collect()
seen.clear()
package.relationships("/")
assert seen
"""
    subprocess.run([sys.executable, "-P", "-c", code], check=True, timeout=120)
