"""Hyperlinks, and the relationships that hold their addresses."""

import io
import posixpath

import docx
import pytest
from hypothesis import given
from lxml import etree
from support import corpus, generated, reading, refused, word
from support.definitions import bare, saved
from support.markup import NAMESPACES, W, local_name, markup, w
from support.packages import (
    MAIN,
    main_story,
    package_of,
    relationship,
    relationship_type,
    signed_package,
    story_of,
    strict_type,
)
from support.validation import package_issues

from tavix._core import NativeHyperlinks, NativeStory, Package, package_stories

R = NAMESPACES["r"]
HEADER = "/word/header.xml"
BAD_NAME = "Bookmark name requires a nonempty string without whitespace"
BAD_TARGET = "Invalid relationship type or target"
NO_TARGET = "Hyperlink target requires a nonempty string"
TOUCHES = "Range touches a revision, hyperlink or opaque XML boundary"


def link(attributes, *content):
    return f"<w:hyperlink {attributes}>{word.inline(*content or ['link'])}</w:hyperlink>"


def external(id, target, type="hyperlink"):
    return relationship(id, type, target, "External")


def links_of(package, part=MAIN, view="current"):
    return NativeHyperlinks(package, story_of(package, part, view))


def addresses(package, part=MAIN):
    return {each["id"]: each["target"] for each in package.relationships(part) if each["target_mode"] == "External"}


def test_links_are_added_saved_changed_and_removed():
    package = package_of(word.blocks("Visit site now", "or here, or above"))
    story, links = main_story(package), links_of(package)
    first = links.add(story.find("site"), "https://a.example/?q=1&r=é")
    links.add(story.find("here"), "https://a.example/?q=1&r=é")
    links.add(story.find("above"), "#Intro")
    assert first.xml.same_state(story.xml) and story.xml.position(first.element_id)[1] == 1
    assert saved(package, "//w:hyperlink/@*") == ["rId1", "rId1", "Intro"]
    assert package_issues(package) == []
    related = docx.Document(io.BytesIO(package.bytes())).part.rels
    assert [(id, each.reltype, each.is_external, each.target_ref) for id, each in related.items()] == [
        ("rId1", relationship_type("hyperlink"), True, "https://a.example/?q=1&r=é")
    ]

    package = Package(package.bytes())
    first, second, third = links_of(package).items()
    assert (first.text, first.anchor, first.target) == ("site", None, "https://a.example/?q=1&r=é")
    assert (third.text, third.anchor, third.target) == ("above", "Intro", "#Intro")
    third.target = "b.txt"
    first.remove()
    assert addresses(package) == {"rId1": second.target, "rId2": "b.txt"}
    assert package_issues(package) == []
    second.remove()
    third.remove()
    assert (addresses(package), saved(package, "//w:hyperlink"), package_issues(package)) == ({}, [], [])
    assert reading.outline(package.xml(MAIN), "|") == "Visit |site| now|\nor |here|, or |above|"

    for use in (
        lambda: first.text,
        lambda: first.anchor,
        lambda: first.target,
        first.remove,
        lambda: setattr(first, "target", "x"),
    ):
        with refused(ReferenceError, "XML node or document is no longer live"):
            use()
    assert addresses(package) == {}


def test_a_link_takes_in_the_markers_between_its_runs_but_none_after():
    package = package_of(word.paragraph("ab", word.bookmark("c"), "d"))
    links_of(package).add(main_story(package).find("bc"), "#x")
    assert [local_name(each) for each in saved(package, "//w:hyperlink/*")] == ["r", "bookmarkStart", "r"]
    assert reading.outline(package.xml(MAIN)) == "ab[c]d"


@given(generated.replacements(generated.any_content))
def test_wrapping_and_unwrapping_keep_all_text_formatting_and_fields(case):
    body, start, end, _ = case
    package = package_of(body)
    story = main_story(package)
    before, text = vars(reading.Content(story.xml)), story.text
    try:
        added = links_of(package).add(story.range(start, end), "address")
    except (NotImplementedError, ValueError):
        assert (story.xml.revision, addresses(package)) == (0, {})
    else:
        assert (story.text, added.text) == (text, text[start:end])
        added.remove()
    assert vars(reading.Content(story.xml)) == before


@pytest.mark.parametrize(
    "content, offsets, target, kind, message",
    [
        ("b", (1, 1), "", ValueError, "A hyperlink requires a nonempty text range"),
        ("b", (1, 3), "", ValueError, NO_TARGET),
        ("b", (1, 3), "#", ValueError, BAD_NAME),
        ("b", (1, 3), "#a b", ValueError, BAD_NAME),
        ("b", (1, 3), "a b", ValueError, BAD_TARGET),
        (word.hyperlink("b"), (1, 3), "a", NotImplementedError, TOUCHES),
        (word.DRAWING, (1, 3), "a", NotImplementedError, TOUCHES),
        (word.field("F", "bc"), (1, 3), "a", NotImplementedError, "Range crosses a field boundary"),
        (word.one_run("b", word.field("F", "c")), (1, 3), "a", NotImplementedError, "Boundary is inside protected XML"),
        (word.one_run("b", word.field("F", "c")), (1, 3), "", ValueError, NO_TARGET),
        (word.one_run("b", word.field("F", "c")), (1, 3), "#", ValueError, BAD_NAME),
    ],
)
def test_a_refused_link_changes_nothing(content, offsets, target, kind, message):
    package = package_of(word.paragraph("xa", content))
    before = package.bytes()
    with refused(kind, message):
        links_of(package).add(main_story(package).range(*offsets), target)
    assert package.bytes() == before


@pytest.mark.parametrize(
    "attributes, record, target",
    [
        ("", "", None),
        ('r:id="x" w:anchor="ignored"', external("x", "a%20b", strict_type("hyperlink")), "a%20b"),
        ('r:id="x"', relationship("x", "hyperlink", "HEADER.xml#sec#2"), f"{HEADER}#sec#2"),
        ('r:id="x"', relationship("x", "hyperlink", "header.xml"), HEADER),
        ('r:id="x" w:anchor="a"', "", KeyError("Hyperlink relationship is missing")),
        ('r:id="header"', "", ValueError("Hyperlink ID references a different relationship type")),
    ],
)
def test_the_target_is_read_from_the_relationship(attributes, record, target):
    [found] = links_of(package_of(word.paragraph(link(attributes)), related=[record], header="<w:hdr/>")).items()
    if isinstance(target, Exception):
        with refused(type(target), *target.args):
            found.target
    else:
        assert found.target == target


@pytest.mark.parametrize(
    "id, target, attribute, changes",
    [
        pytest.param("own", "new", "own", {"own": "new"}, id="retargeted in place"),
        pytest.param("own", "own.txt", "own", {}, id="unchanged"),
        pytest.param("own", "shared.txt", "shared", {"own": None}, id="joins another"),
        pytest.param("own", "#Intro", "Intro", {"own": None}, id="becomes an anchor"),
        pytest.param("shared", "new", "rId1", {"rId1": "new"}, id="leaves a shared one"),
        pytest.param("shared", "#Intro", "Intro", {}, id="leaves a shared one for an anchor"),
        pytest.param("picture", "picture.png", "rId1", {"rId1": "picture.png"}, id="spares another type"),
        pytest.param("dangling", "new", "rId1", {"rId1": "new"}, id="mends a broken link"),
    ],
)
def test_changing_the_target_keeps_one_relationship_for_each_address_in_use(id, target, attribute, changes):
    related = [
        external("own", "own.txt"),
        external("shared", "shared.txt"),
        external("picture", "picture.png", "image"),
    ]
    body = word.paragraph(link(f'w:anchor="old" r:id="{id}"'), '<v:shape href="shared"/>')
    package = package_of(body, related=related)
    expected = {id: address for id, address in (addresses(package) | changes).items() if address}
    [changed] = links_of(package).items()
    changed.target = target
    assert (changed.target, saved(package, "//w:hyperlink/@*")) == (target, [attribute])
    assert addresses(package) == addresses(Package(package.bytes())) == expected


@pytest.mark.parametrize(
    "target, message",
    [
        ("", NO_TARGET),
        ("with space", BAD_TARGET),
        pytest.param("x" * (2**20 + 1), "XML attribute exceeds the 1 MiB limit", id="huge"),
        ("#a b", BAD_NAME),
        ("#a\x01", "Illegal XML character"),
    ],
)
def test_a_refused_target_does_not_lose_the_old_one(target, message):
    package = package_of(word.paragraph(link('r:id="x"'), word.hyperlink("a")), related=[external("x", "old")])
    before = package.bytes()
    for each in links_of(package).items():
        with refused(ValueError, message):
            each.target = target
    assert package.bytes() == before


def test_an_address_is_kept_when_the_link_cannot_name_its_relationship():
    package = package_of(
        word.paragraph(link(f'xmlns:r="urn:other" xmlns:rel="{R}" rel:id="x"')), related=[external("x", "old")]
    )
    before = package.bytes()
    with pytest.raises(ValueError, match="Namespace binding already exists"):
        links_of(package).items()[0].target = "new"
    assert package.bytes() == before


@pytest.mark.parametrize(
    "body, message",
    [
        (word.paragraph(word.simple_field("F", link('r:id="x"'))), "Only direct paragraph hyperlinks can be unwrapped"),
        (
            f"<w:sdt><w:sdtContent>{word.paragraph(link(''))}</w:sdtContent></w:sdt>",
            "Editing inside fields, content controls or other opaque containers is unsupported",
        ),
    ],
)
def test_a_link_inside_something_else_is_listed_but_not_unwrapped(body, message):
    package = package_of(body, related=[external("x", "old")])
    before = package.bytes()
    [nested] = links_of(package).items()
    with refused(NotImplementedError, message):
        nested.remove()
    assert package.bytes() == before


def test_the_original_view_and_a_signed_package_are_only_read():
    body = word.paragraph(link('r:id="x"', word.deleted("old"), word.inserted("new")))
    for make, view, text, kind, message in [
        (package_of, "original", "old", NotImplementedError, "Original text view is read-only"),
        (signed_package, "current", "new", ValueError, "Signed packages are read-only"),
    ]:
        package = make(body, related=[external("x", "address")])
        before = package.bytes()
        [found] = links_of(package, view=view).items()
        assert (found.text, found.target) == (text, "address")
        for change in (found.remove, lambda: setattr(found, "target", "#a"), lambda: setattr(found, "target", "b")):
            with pytest.raises(kind, match=message):
                change()
        assert package.bytes() == before


def test_relationships_belong_to_the_part_of_the_story():
    package = package_of(header=f"<w:hdr>{word.paragraph('top')}</w:hdr>")
    header = story_of(package, HEADER)
    NativeHyperlinks(package, header, HEADER.upper()).add(header.find("top"), "a")
    assert (addresses(package), addresses(package, HEADER)) == ({}, {"rId1": "a"})
    with refused(ValueError, "Story does not belong to the claimed package part"):
        NativeHyperlinks(package, header, MAIN).items()
    with refused(ValueError, "Element does not belong to this package"):
        stranger = word.story("text")
        NativeHyperlinks(package, stranger).add(stranger.find("text"), "#a")


def test_a_detached_link_gets_its_relationship_at_once():
    package = package_of(header="<w:hdr/>")
    links = links_of(package)
    runs = [word.run("a"), word.run("b")]
    built = links.build("#Intro", [markup(run) for run in runs])
    assert bare(built, built.root) == link('w:anchor="Intro"', *runs)
    for child in (b"<unclosed>", b"<a>" * 256 + b"</a>" * 256):
        with pytest.raises(ValueError):
            links.build("never", [child])
    with refused(ValueError, NO_TARGET):
        links.external_id("")
    assert addresses(package) == {}

    built = links.build("a", [b"<a/>"], HEADER)
    assert b"xmlns:" not in built.subtree_bytes(*built.children(built.root))
    assert built.attribute(built.root, R, "id") == links.external_id("a", HEADER) == "rId1"
    assert [links.external_id(target) for target in ("#a", "a", "#a")] == ["rId1", "rId2", "rId1"]
    assert (addresses(package), addresses(package, HEADER)) == ({"rId1": "#a", "rId2": "a"}, {"rId1": "a"})


def targets_by_lxml(parts, name):
    folder, file = posixpath.split(name)
    records = etree.fromstring(parts.get(f"{folder}/_rels/{file}.rels", b"<none/>"))
    related = {record.get("Id"): record.get("Target") for record in records}
    for each in etree.fromstring(parts[name]).iter(w("hyperlink")):
        id, anchor = each.get(f"{{{R}}}id"), each.get(w("anchor"))
        yield related[id] if id else anchor and f"#{anchor}"


@corpus.needs_corpus
def test_the_links_of_real_documents_are_those_that_lxml_finds():
    count = 0
    for path in corpus.packages():
        parts = corpus.xml_parts(path)
        if not any(b":hyperlink " in data and W.encode() in data for data in parts.values()):
            continue
        package, found = Package(path.read_bytes()), {}
        for part, element in package_stories(package):
            links = NativeHyperlinks(package, NativeStory(part.xml, element), part.uri)
            found.setdefault(part.uri[1:], []).extend(each.target for each in links.items())
        assert found == {name: list(targets_by_lxml(parts, name)) for name in found}, path
        count += sum(map(len, found.values()))
    assert count > 0
