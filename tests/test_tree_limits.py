"""Edits of a tree at its limits: a refused edit changes nothing, and one that is done leaves a tree that saves and
whose saved bytes open again."""

import json

import pytest
from lxml import etree
from support import refused
from support.markup import W
from support.packages import MAIN, docx, main_story, package_of

from tavix._core import NativeComments, NativeFootnotes, NativeHyperlinks, NativeSettings, Package, Xml

MIB = 1 << 20
SLOTS = 1_000_000
XML_NS = "http://www.w3.org/XML/1998/namespace"
TOO_MANY = "XML exceeds the one-million allocated-node limit"
TOO_WIDE = "XML exceeds the 64 MiB namespace-context limit"
TOO_DEEP = "XML exceeds the depth limit of 256"
TOO_LONG = "XML exceeds the 32 MiB limit"

# Every element binds xml, w and p, whose namespace name makes each element's bindings exactly 1 MiB: 64 elements
# fill the namespace context.
WIDE = "u" * (MIB - len("xml" + XML_NS) - len("w" + W) - len("p"))
DOCUMENT = (
    "<w:document xmlns:w='{W}'{more}><w:body><w:p><w:r><w:t>alpha beta</w:t></w:r></w:p><w:p/></w:body></w:document>"
)
ROOT, BODY, P, R, T, TEXT, EMPTY = range(7)
ELEMENTS = 6
LONG = "u" * (MIB - 1)  # A namespace name that, with a one-letter prefix, costs an element as much as WIDE does.


def plain():
    return DOCUMENT.format(W=W, more="").encode()


def with_slots_left(room):
    """The small document with `room` slots left: a paragraph of instructions took the rest and was deleted."""
    tree = Xml(plain())
    probe = tree.insert_text(BODY, 0, "")
    tree.delete(probe)
    filler = tree.insert_xml(BODY, 0, b"<w:p>" + b"<?a?>" * (SLOTS - (probe + 1) - room - 1) + b"</w:p>")
    tree.delete(filler[0])
    return tree


def with_elements_left(room):
    """The document with the bindings of 64 elements, less `room` of them."""
    tree = Xml(DOCUMENT.format(W=W, more=f" xmlns:p='{WIDE}'").encode())
    fillers = tree.insert_xml(BODY, 2, b"<w:r/>" * (64 - ELEMENTS))
    for filler in fillers[:room]:
        tree.delete(filler)
    return tree


def nested():
    """Elements nested 256 deep, with an empty element beside the second; the one at depth d > 1 has id d."""
    return Xml(b"<a><b/>" + b"<a>" * 255 + b"</a>" * 256)


def assert_unchanged(tree, before, revision):
    assert (tree.bytes(), tree.revision) == (before, revision)


def assert_saves(tree):
    saved = tree.bytes()
    assert Xml(saved).bytes() == saved


def fragment(levels):
    return b"<w:r>" * levels + b"</w:r>" * levels


# Each edit with the slots it takes.
SLOT_EDITS = {
    "insert_text": (lambda t: t.insert_text(BODY, 0, "x"), 1),
    "insert_comment": (lambda t: t.insert_comment(BODY, 0, "x"), 1),
    "insert_pi": (lambda t: t.insert_pi(BODY, 0, "x", "y"), 1),
    "set_text": (lambda t: t.set_text(EMPTY, "x"), 1),
    "insert_xml": (lambda t: t.insert_xml(BODY, 0, b"<w:p><w:r/></w:p>"), 2),
    "attach_xml": (lambda t: t.attach_xml(EMPTY, f"<w:r xmlns:w='{W}'><w:t>x</w:t></w:r>".encode()), 3),
    "replace_node": (lambda t: t.replace_node(EMPTY, b"<w:p/><w:p/>"), 2),
    "copy": (lambda t: t.copy(P, BODY, 0), 4),
    "copy_to": (lambda t: Xml(plain()).copy_to(P, t, BODY, 0), 4),
}


@pytest.mark.parametrize("edit, slots", SLOT_EDITS.values(), ids=SLOT_EDITS.keys())
def test_an_edit_short_of_slots_changes_nothing_and_leaves_the_ids_to_come_as_they_were(edit, slots):
    tree = with_slots_left(slots - 1)
    for room in reversed(range(slots)):
        before, revision = tree.bytes(), tree.revision
        with refused(ValueError, TOO_MANY):
            edit(tree)
        assert_unchanged(tree, before, revision)
        if room:
            # The refusal gave back the slots it took: the next node has the id it would have had.
            assert tree.insert_text(BODY, 0, "") == SLOTS - room
            tree.delete(SLOTS - room)
    with refused(ValueError, TOO_MANY):
        tree.insert_text(BODY, 0, "")

    tree = with_slots_left(slots)
    edit(tree)
    assert_saves(tree)


# Each edit with the room it needs, counted in elements' worth of bindings.
CONTEXT_EDITS = {
    "insert_xml": (lambda t: t.insert_xml(BODY, 0, b"<w:p/>"), 1),
    "insert_xml of two levels": (lambda t: t.insert_xml(BODY, 0, fragment(2)), 2),
    "attach_xml": (lambda t: t.attach_xml(EMPTY, fragment(3).replace(b"<w:r>", f"<w:r xmlns:w='{W}'>".encode(), 1)), 3),
    "copy": (lambda t: t.copy(P, BODY, 0), 3),
    "replace_node": (lambda t: t.replace_node(EMPTY, b"<w:p/><w:p/>"), 1),
    "declare_namespace": (lambda t: t.declare_namespace(T, "n", LONG), 1),
    "declare_namespace over a subtree": (lambda t: t.declare_namespace(P, "n", LONG), 3),
    "set_attribute with a new prefix": (lambda t: t.set_attribute(T, LONG, "a", "v", "n"), 1),
    "rename into a new namespace": (lambda t: t.rename(R, LONG, "r", "n"), 2),
    "set_attribute_ns": (lambda t: t.set_attribute_ns(T, "urn:n", "a", "v", "n"), 1),
}


@pytest.mark.parametrize("edit, room", CONTEXT_EDITS.values(), ids=CONTEXT_EDITS.keys())
def test_an_edit_short_of_namespace_room_changes_nothing(edit, room):
    for margin in range(room):
        tree = with_elements_left(margin)
        before, revision = tree.bytes(), tree.revision
        with refused(ValueError, TOO_WIDE):
            edit(tree)
        assert_unchanged(tree, before, revision)
    tree = with_elements_left(room)
    edit(tree)
    assert_saves(tree)


@pytest.mark.parametrize("room", [0, 1])
def test_a_move_under_more_bindings_needs_room_for_them(room):
    tree = with_elements_left(room + 1)
    tree.declare_namespace(EMPTY, "n", LONG)
    if room:
        tree.move_node(T, EMPTY, 0)
        assert_saves(tree)
    else:
        before, revision = tree.bytes(), tree.revision
        with refused(ValueError, TOO_WIDE):
            tree.move_node(T, EMPTY, 0)
        assert_unchanged(tree, before, revision)


def test_the_namespace_room_is_what_deleted_elements_held():
    tree = with_elements_left(0)
    with refused(ValueError, TOO_WIDE):
        tree.insert_xml(BODY, 0, b"<w:p/>")
    tree.delete(EMPTY)
    tree.insert_xml(BODY, 0, b"<w:p/>")
    assert_saves(tree)


@pytest.mark.parametrize("paragraphs, accepted", [(100, False), (50, True)])
def test_a_declaration_is_reckoned_over_every_element_in_its_scope(paragraphs, accepted):
    # 100 paragraphs and the two elements above them, each given the new binding of 1 MiB, would pass 64 MiB.
    data = f"<w:document xmlns:w='{W}'><w:body>{'<w:p/>' * paragraphs}</w:body></w:document>".encode()
    tree = Xml(data)
    declare = lambda: tree.declare_namespace(ROOT, "big", "urn:" + "u" * (MIB - 8))  # noqa: E731
    if accepted:
        declare()
        assert_saves(tree)
    else:
        with refused(ValueError, TOO_WIDE):
            declare()
        assert_unchanged(tree, data, 0)


def test_a_declaration_kept_when_its_attribute_is_refused_moves_the_revision():
    data = plain()
    tree = Xml(data)
    with refused(ValueError, "XML attribute exceeds the 1 MiB limit"):
        tree.set_attribute_ns(T, "urn:n", "a", "&" * MIB, "n")
    declared = Xml(data)
    declared.declare_namespace(ROOT, "n", "urn:n")
    assert (tree.bytes(), tree.revision) == (declared.bytes(), 1)
    assert tree.set_attribute_ns(T, "urn:n", "a", "v", "q") == "n"


# Each edit with the levels below its parent that it adds.
DEPTH_EDITS = {
    "insert_text": (lambda t, parent: t.insert_text(parent, 0, "x"), 0),
    "insert_xml": (lambda t, parent: t.insert_xml(parent, 0, b"<b/>"), 1),
    "insert_xml of two levels": (lambda t, parent: t.insert_xml(parent, 0, b"<b><c/></b>"), 2),
    "attach_xml": (lambda t, parent: t.attach_xml(parent, b"<b><c/></b>", 0), 2),
    "copy": (lambda t, parent: t.copy(254, parent, 0), 3),
    "move_node": (lambda t, parent: t.move_node(1, parent, 0), 1),
}


@pytest.mark.parametrize("edit, levels", DEPTH_EDITS.values(), ids=DEPTH_EDITS.keys())
def test_an_edit_too_deep_changes_nothing(edit, levels):
    tree = nested()
    if levels:
        before, revision = tree.bytes(), tree.revision
        with refused(ValueError, TOO_DEEP):
            edit(tree, 257 - levels)
        assert_unchanged(tree, before, revision)
    edit(tree, 256 - levels)
    assert_saves(tree)


@pytest.mark.parametrize(
    "edit",
    [
        lambda t, name: t.insert_pi(BODY, 0, name),
        lambda t, name: t.rename(T, W, name),
        lambda t, name: t.set_attribute(T, "", name, "v"),
        lambda t, name: t.set_attribute_ns(T, "urn:n", name, "v", "n"),
    ],
    ids=["insert_pi", "rename", "set_attribute", "set_attribute_ns"],
)
def test_a_name_longer_than_any_text_is_refused(edit):
    data = plain()
    tree = Xml(data)
    with refused(ValueError, TOO_LONG):
        edit(tree, "n" * (32 * MIB + 1))
    assert_unchanged(tree, data, 0)


def test_a_composite_edit_refused_half_way_changes_nothing():
    # Splitting the run around "beta" takes slots before the new run is refused.
    package = package_of("<w:p><w:r><w:t>alpha beta gamma</w:t></w:r></w:p>")
    tree = package.xml(package.main_part)
    probe = tree.insert_text(tree.root, 0, "")
    tree.delete(probe)
    filler = tree.insert_xml(tree.root, 0, b"<w:p>" + b"<?a?>" * (SLOTS - probe - 6) + b"</w:p>")
    tree.delete(filler[0])
    before, revision, saved = tree.bytes(), tree.revision, package.bytes()
    with refused(ValueError, TOO_MANY):
        main_story(package).find("beta").replace("delta")
    assert (tree.bytes(), tree.revision, package.bytes()) == (before, revision, saved)
    assert main_story(package).text == "alpha beta gamma"
    Package(package.bytes())


def test_a_new_element_carries_the_bindings_in_scope_where_it_stands():
    package = package_of(settings="<w:settings xmlns:x='urn:x'><w:zoom w:percent='100'/></w:settings>")
    settings = NativeSettings(package)
    settings.set("defaultTabStop", "720")
    tree = settings.root
    zoom, added = tree.element_children(tree.root)
    assert json.loads(tree.node(added))["namespaces"] == json.loads(tree.node(zoom))["namespaces"]

    # As many elements fit as in the tree that the saved bytes give.
    limit = Xml(DOCUMENT.format(W=W, more=f" xmlns:p='{WIDE}'").encode())
    limit.insert_xml(BODY, 2, b"<w:r/>" * (64 - ELEMENTS - 1))
    limit.set_text(limit.insert_xml(BODY, 0, b"<w:t/>")[0], "x")
    with refused(ValueError, TOO_WIDE):
        limit.insert_xml(BODY, 0, b"<w:p/>")
    with refused(ValueError, TOO_WIDE):
        Xml(limit.bytes()).insert_xml(BODY, 0, b"<w:p/>")


def test_the_caches_of_a_story_stay_true_through_a_refusal_half_way():
    # Room for one more element: the replacement splits the run and is then refused.
    body = "<w:p><w:r><w:t>alpha beta gamma</w:t></w:r></w:p>" + "<w:p/>" * (64 - 5)
    main = f"<w:document xmlns:w='{W}' xmlns:p='{WIDE}'><w:body>{body}</w:body></w:document>"
    package = Package(docx(extra={MAIN[1:]: main.encode()}))
    tree, story = package.xml(package.main_part), main_story(package)
    before, saved = tree.bytes(), package.bytes()
    with refused(ValueError, TOO_WIDE):
        story.find("beta").replace("delta")
    assert (tree.bytes(), package.bytes()) == (before, saved)

    body_id = tree.element_children(tree.root)[0]
    for paragraph in tree.element_children(body_id)[1:11]:
        tree.delete(paragraph)
    story.find("beta").replace("delta")
    assert story.text == main_story(Package(package.bytes())).text
    assert story.text.startswith("alpha delta gamma")


# Edits that split the run around "beta" and then add a part or a relationship.
SPLITTING_EDITS = {
    "NativeHyperlinks.add": lambda p, span: NativeHyperlinks(p, main_story(p)).add(span, "https://example.com/"),
    "NativeComments.add": lambda p, span: NativeComments(p).add(span, "Why?", "Ann", "A", "2024-01-02T03:04:05Z"),
    "NativeFootnotes.add": lambda p, span: NativeFootnotes(p).add(span, [f"<w:p xmlns:w='{W}'/>".encode()]),
}


@pytest.mark.parametrize("edit", SPLITTING_EDITS.values(), ids=SPLITTING_EDITS.keys())
def test_the_bindings_of_a_run_that_an_edit_splits_are_reckoned_before_anything_is_added(edit):
    # The run declares a namespace of its own, which each piece of it carries: a piece costs twice what an
    # empty paragraph does.
    run = f"<w:r xmlns:big='{'v' * (MIB - 3)}'><w:t>alpha beta gamma</w:t></w:r>"
    outcomes = set()
    for room in range(2, 12):
        body = f"<w:p>{run}</w:p>" + "<w:p/>" * (64 - 8 - room)
        main = f"<w:document xmlns:w='{W}' xmlns:p='{WIDE}'><w:body>{body}</w:body></w:document>"
        package = Package(docx(extra={MAIN[1:]: main.encode()}))
        saved = package.bytes()
        try:
            edit(package, main_story(package).find("beta"))
        except ValueError as error:
            assert (str(error), package.bytes()) == (TOO_WIDE, saved), room
            outcomes.add("refused")
        else:
            assert "alpha beta gamma" in main_story(Package(package.bytes())).text
            outcomes.add("done")
    assert outcomes == {"refused", "done"}


def scopes(tree, id=None):
    """The bindings that each element of `tree` carries, in document order, but the one of xml."""
    id = tree.root if id is None else id
    yield {prefix or None: uri for prefix, uri in json.loads(tree.node(id))["namespaces"] if prefix != "xml"}
    for child in tree.element_children(id):
        yield from scopes(tree, child)


SCOPED = b"<a xmlns='d' xmlns:p='u'><p:b xmlns:q='w'><c/></p:b><e/></a>"
A, B, C, E = range(4)
OTHER = b"<o xmlns:r='v'><r:s xmlns:q='x'><t/></r:s></o>"

# Every way in which an edit of a tree makes or moves an element, or declares a namespace; the last takes C away.
SCOPING_EDITS = {
    "insert_xml": lambda t: t.insert_xml(B, 0, b"<q:x/><y xmlns:r='v'><r:z/></y>"),
    "copy": lambda t: t.copy(B, E, 0),
    "copy_to": lambda t: Xml(OTHER).copy_to(1, t, B, 0),
    "attach_xml": lambda t: t.attach_xml(B, b"<k xmlns:r='v2'><r:l/></k>", 0),
    "attach_element": lambda t: t.attach_element(E, Xml(OTHER), 1, 0),
    "move_node": lambda t: t.move_node(C, E, 0),
    "rename": lambda t: t.rename(C, "v", "c", "r"),
    "declare_namespace": lambda t: t.declare_namespace(A, "s", "x"),
    "declare_namespace rebinding": lambda t: t.declare_namespace(B, "q", "w2"),
    "set_attribute": lambda t: t.set_attribute(E, "v2", "t", "1", "s2"),
    "set_attribute_ns": lambda t: t.set_attribute_ns(C, "v3", "t", "", "s3"),
    "replace_node": lambda t: t.replace_node(C, b"<p:n><m xmlns:p='u2'/></p:n>"),
}


@pytest.mark.parametrize("edits", [[name] for name in SCOPING_EDITS] + [list(SCOPING_EDITS)], ids=str)
def test_every_element_carries_the_bindings_that_a_reading_of_the_saved_bytes_gives_it(edits):
    tree = Xml(SCOPED)
    for name in edits:
        SCOPING_EDITS[name](tree)
        assert list(scopes(tree)) == [element.nsmap for element in etree.fromstring(tree.bytes()).iter()], name
