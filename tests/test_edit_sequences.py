"""Random sequences of edits on one document: every answer and every saved byte is what a package opened afresh
from the bytes before each edit gives for the same edit."""

import random

import pytest
from lxml import etree
from support import word
from support.markup import NAMESPACES, W
from support.packages import main_story, package_of, relationship

from tavix._core import (
    NativeBookmarks,
    NativeHyperlinks,
    Package,
    revision_ids,
    revisions_apply,
    revisions_format,
    revisions_replace,
)

R = NAMESPACES["r"]
NAMES = ["Intro", "Terms", "b1", "Price"]
TARGETS = ["https://a.example/", "https://b.example/", "#Intro", "#Terms", "rId2"]
WORDS = ["parties", "agree", "follows", "price", "sides"]
IDS = ["0", "1", "2", " 3 ", "+4", "005", "-1", "x", "", "rId1", "rId2"]
KINDS = ["bookmark", "find", "link", "retarget", "unwrap", "format", "track", "replace", "resolve", "marked"]
KINDS += ["raw", "raw"]
MARKED = ["bookmarkStart", "bookmarkEnd", "ins", "del", "hyperlink", "commentReference"]
DATE = "2024-01-01T00:00:00Z"
BOLD = f'<w:rPr xmlns:w="{W}"><w:b/></w:rPr>'.encode()

BODY = "".join(
    [
        word.paragraph("The parties agree as follows."),
        word.paragraph(word.bookmark("The price is fixed.", id=3), '<w:commentReference w:id="2"/>'),
        word.paragraph(f'<w:hyperlink r:id="rId1">{word.run("See the parties")}</w:hyperlink>', " here."),
        word.paragraph(word.inserted("New terms "), word.deleted("old terms"), " agree."),
        word.paragraph('<w:bookmarkStart w:id="+0" w:name="Terms"/>', "All parties sign.", '<w:bookmarkEnd w:id="0"/>'),
        word.paragraph(f'<w:hyperlink r:id="rId2">{word.run("Other link")}</w:hyperlink>', " follows."),
        word.paragraph("The price follows."),
        word.paragraph(f'<w:hyperlink w:anchor="Terms">{word.run("Back")}</w:hyperlink>'),
    ]
)
RELATED = [
    relationship("rId1", "hyperlink", "https://a.example/", "External"),
    relationship("rId2", "hyperlink", "https://c.example/", "External"),
]


def rng_name(index):
    return NAMES[index % len(NAMES)]


def outcome(call):
    try:
        return "ok", call()
    except (ValueError, KeyError, ReferenceError, IndexError, NotImplementedError) as error:
        return type(error).__name__, str(error)


def body_of(xml):
    return xml.element_children(xml.root)[0]


def paragraphs(xml):
    return [each for each in xml.element_children(body_of(xml)) if xml.qname(each)[1] == "w:p"]


def elements_named(xml, local):
    return [each for each in xml.element_ids() if xml.qname(each) == (W, local) or xml.qname(each)[1] == f"w:{local}"]


def describe(xml, node):
    """A node as both packages name it: its place among the elements of the tree and its markup."""
    return xml.element_ids().index(node), etree.tostring(etree.fromstring(xml.subtree_bytes(node)), method="c14n")


def choose(rng, choices):
    return rng.randrange(len(choices)) if choices else None


def plan(rng, package):
    """An edit, as plain values, that `apply` can make on any package with the same content."""
    xml = package.xml(package.main_part)
    kind = rng.choice(KINDS)
    story = main_story(package)
    text = story.text
    if kind in ("bookmark", "link", "track", "replace"):
        found = [index for index in range(len(text)) if any(text.startswith(each, index) for each in WORDS)]
        start = rng.choice(found) if found else 0
        end = text.find(" ", start)
        return kind, start, max(start, end), rng.choice(NAMES + TARGETS)
    if kind == "find":
        return kind, rng.choice(NAMES)
    if kind in ("retarget", "unwrap"):
        return kind, choose(rng, elements_named(xml, "hyperlink")), rng.choice(TARGETS)
    if kind == "marked":
        return kind, choose(rng, NativeBookmarks(story).items()), rng.random() < 0.5
    if kind == "format":
        runs = [run for paragraph in paragraphs(xml) for run in xml.element_children(paragraph)]
        return kind, choose(rng, runs)
    if kind == "resolve":
        return kind, rng.random() < 0.5
    marked = [xml.element_ids().index(each) for local in MARKED for each in elements_named(xml, local)]
    index = rng.choice(marked) if marked and rng.random() < 0.7 else rng.randrange(len(xml.element_ids()))
    return kind, index, rng.choice(["id", "name", "rid", "delete", "insert"]), rng.choice(IDS + NAMES)


def apply(package, edit):
    """Makes the edit and gives what it answered, in terms that do not depend on node ids."""
    xml = package.xml(package.main_part)
    story = main_story(package)
    kind = edit[0]
    if kind in ("bookmark", "link", "track", "replace"):
        _, start, end, value = edit
        span = story.range(start, end)
        if kind == "bookmark":
            return describe(xml, NativeBookmarks(story).add(span, value).element_id)
        if kind == "link":
            return describe(xml, NativeHyperlinks(package, story).add(span, value).element_id)
        if kind == "track":
            return [describe(xml, each) for each in revisions_replace(story, span, "sides", "Ann", DATE)]
        return span.replace("terms").text
    if kind == "find":
        found = NativeBookmarks(story).find(edit[1])
        return found and describe(xml, found.element_id)
    if kind in ("retarget", "unwrap"):
        _, index, target = edit
        link = NativeHyperlinks(package, story).items()[index] if index is not None else None
        if link is None:
            return None
        if kind == "retarget":
            link.target = target
        else:
            link.remove()
        return package.relationships(package.main_part)
    if kind == "marked":
        _, index, remove = edit
        bookmark = NativeBookmarks(story).items()[index] if index is not None else None
        return bookmark and (bookmark.remove() if remove else bookmark.range.text)
    if kind == "format":
        runs = [run for paragraph in paragraphs(xml) for run in xml.element_children(paragraph)]
        if edit[1] is None:
            return None
        return describe(xml, revisions_format(story, runs[edit[1]], BOLD, "Ann", DATE))
    if kind == "resolve":
        ids = revision_ids(story)
        return revisions_apply(story, edit[1]) if ids else None
    _, index, what, value = edit
    node = xml.element_ids()[index]
    if what == "insert" and paragraphs(xml):
        marker = f'<w:bookmarkStart xmlns:w="{W}" w:id="{value}" w:name="{rng_name(index)}"/>'
        return xml.insert_xml(paragraphs(xml)[index % len(paragraphs(xml))], 0, marker.encode()) and None
    if what in ("delete", "insert"):
        return xml.delete(node) if node != xml.root and node != body_of(xml) else None
    uri, local = {"id": (W, "id"), "name": (W, "name"), "rid": (R, "id")}[what]
    return xml.set_attribute(node, uri, local, value, "w" if uri == W else "r")


@pytest.mark.parametrize("seed", range(40))
def test_a_document_edited_many_times_answers_as_one_opened_afresh(seed):
    rng = random.Random(seed)
    package = package_of(BODY, related=RELATED)
    for _ in range(50):
        edit = plan(rng, package)
        fresh = Package(package.bytes())
        expected = outcome(lambda: apply(fresh, edit))
        assert outcome(lambda: apply(package, edit)) == expected, edit
        assert package.bytes() == fresh.bytes(), edit
