"""Reading and changing a tree node by node."""

import json
import random

import pytest
from support import refused
from support.packages import signed_package

from tavix._core import Xml

STALE = "XML node or document is no longer live"
TOO_DEEP = "XML exceeds the depth limit of 256"
TOO_MANY = "XML exceeds the one-million allocated-node limit"
ONE_ROOT = "XML requires exactly one document element"
REBINDING = "Namespace binding already exists; use a fresh prefix or explicit declare_namespace"

SAMPLE = b"<!--top--> <a xmlns='d' xmlns:p='u' p:q='1'>t\"\n<!--c--><?pi d?><b>x</b></a>"
TOP, SPACE, A, TEXT, COMMENT, PI, B, X, NEXT = range(9)


def test_reading():
    tree = Xml(SAMPLE)
    assert (tree.root, tree.document_children(), tree.element_ids()) == (A, [TOP, SPACE, A], [A, B])
    assert (tree.children(A), tree.child_count(A), tree.element_children(A)) == ([TEXT, COMMENT, PI, B], 4, [B])
    assert [tree.text(id) for id in (A, TEXT, COMMENT, PI)] == ['t"\n', 't"\n', "c", ""]
    assert [tree.position(id) for id in (A, B)] == [(None, 2), (A, 3)]
    assert (tree.parent(A), tree.parent(X), tree.is_element(X), tree.element_children(X)) == (None, B, False, [])
    assert (tree.qname(B), tree.attribute(A, "u", "q"), tree.attribute(A, "d", "q")) == (("d", "b"), "1", None)
    assert tree.subtree_bytes(B) == b'<b xmlns="d" xmlns:p="u">x</b>'
    assert Xml(b"<a/>").subtree_bytes(0) == b'<a xmlns=""/>'


def test_node_descriptions_are_compact_json_with_sorted_keys():
    descriptions = {
        A: {
            "kind": "element",
            "parent": None,
            "children": [TEXT, COMMENT, PI, B],
            "text": 't"\n',
            "qname": ["d", "a"],
            "prefix": "",
            "attributes": [["u", "q", "1"]],
            "attribute_prefixes": ["p"],
            "namespaces": [["", "d"], ["xml", "http://www.w3.org/XML/1998/namespace"], ["p", "u"]],
            "content": [["text", 't"\n'], ["comment", "c"], ["pi", ["pi", "d"]], ["element", B]],
        },
        COMMENT: {"kind": "comment", "parent": A, "children": [], "text": "c"},
        PI: {"kind": "pi", "parent": A, "children": [], "target": "pi", "text": "d"},
    }
    for id, expected in descriptions.items():
        assert Xml(SAMPLE).node(id) == json.dumps({"id": id, **expected}, sort_keys=True, separators=(",", ":"))


@pytest.mark.parametrize(
    "before, method, arguments, result, after",
    [
        ("<a>x</a>", "insert_text", (0, 0, "\r<"), 2, "<a>&#13;&lt;x</a>"),
        ("<a>x</a>", "insert_comment", (0, 1, "c\r\n"), 2, "<a>x<!--c\n--></a>"),
        ("<a/>", "insert_pi", (0, 0, "p:i"), 1, "<a><?p:i?></a>"),
        ("<a>x</a>", "set_text", (0, ""), None, "<a/>"),
        ("<a/>", "set_text", (0, "y"), None, "<a>y</a>"),
        ("<a><!--c--></a>", "set_text", (1, "d\r"), None, "<a><!--d\n--></a>"),
        ("<a/> ", "set_text", (1, "\r\n"), None, "<a/>\r\n"),
        ("<!--c--><a/>", "delete", (0,), None, "<a/>"),
        ("<!--c--><a/>", "move_node", (0, 1, 0), None, "<a><!--c--></a>"),
        ("<r><a/><x/><b/></r>", "move_node", (2, 0, 3), None, "<r><a/><b/><x/></r>"),
        ("<r><a/><x/><b/></r>", "move_node", (2, 0, 2), None, "<r><a/><x/><b/></r>"),
        ("<r><a/><x/><b/></r>", "move_node", (2, 0, 0), None, "<r><x/><a/><b/></r>"),
        ("<r><a/><b xmlns='d'/></r>", "move_node", (1, 2, 0), None, '<r><b xmlns="d"><a xmlns=""/></b></r>'),
        ("<a><b/></a>", "copy", (0, 1, 0), 2, "<a><b><a><b/></a></b></a>"),
        ("<a x='1' y='2'/>", "set_attribute", (0, "", "x", "3"), None, '<a x="3" y="2"/>'),
        ("<a><b/></a>", "set_attribute", (0, "u", "x", "1", "p"), None, '<a xmlns:p="u" p:x="1"><b/></a>'),
        (
            "<a xmlns:p='u' xmlns:q='u' q:x=''/>",
            "set_attribute",
            (0, "u", "x", "1"),
            None,
            '<a xmlns:p="u" xmlns:q="u" q:x="1"/>',
        ),
        (
            "<a xmlns:w='v'><b xmlns:w1='v'/></a>",
            "set_attribute_ns",
            (1, "u", "x", "", "w"),
            "w2",
            '<a xmlns:w="v" xmlns:w2="u"><b xmlns:w1="v" w2:x=""/></a>',
        ),
        ("<a xmlns='u'/>", "set_attribute_ns", (0, "u", "x", "", ""), "ns", '<a xmlns="u" xmlns:ns="u" ns:x=""/>'),
        ("<a xmlns:p='u' p:x='' x=''/>", "remove_attribute", (0, "u", "x"), None, '<a xmlns:p="u" x=""/>'),
        ("<a xmlns='d'><b/></a>", "rename", (0, "", "c"), None, '<c><b xmlns="d"/></c>'),
        ("<a xmlns:p='u'/>", "rename", (0, "u", "c"), None, '<p:c xmlns:p="u"/>'),
        (
            "<a xmlns:p='u'><p:b/></a>",
            "declare_namespace",
            (0, "p", "v"),
            None,
            '<a xmlns:p="v"><p:b xmlns:p="u"/></a>',
        ),
        (
            "<a xmlns:p='u'>x</a>",
            "insert_xml",
            (0, 0, b"s<p:b>t</p:b><!--c-->"),
            [2, 3, 5],
            '<a xmlns:p="u">s<p:b>t</p:b><!--c-->x</a>',
        ),
        ("<a><b/><c/></a>", "replace_node", (1, "x<d/>".encode("utf-16")), [3, 4], "<a>x<d/><c/></a>"),
        ("<a><b/></a>", "replace_node", (1, b""), [], "<a/>"),
        ("<!--c--><a/>", "replace_node", (1, b" <b/>"), [2, 3], "<!--c--> <b/>"),
    ],
)
def test_edits(before, method, arguments, result, after):
    tree = Xml(before.encode())
    assert getattr(tree, method)(*arguments) == result
    assert (tree.bytes().decode(), tree.revision) == (after, 1)
    assert tree.qname(tree.root) == Xml(tree.bytes()).qname(Xml(tree.bytes()).root)


@pytest.mark.parametrize(
    "method, arguments, kind, message",
    [
        ("text", (2**32 + A,), ReferenceError, STALE),
        ("qname", (TEXT,), ValueError, "Expected an XML element"),
        ("check_qname", ("a:b:c",), ValueError, 'Invalid XML local name "b:c"'),
        (
            "check_qname",
            ("'\"\\\t\0\x7f\u200bé",),
            ValueError,
            r'Invalid XML local name "' + r"'\"\\\t\0\u{7f}\u{200b}é" + '"',
        ),
        ("delete", (A,), ValueError, "Cannot delete the document element"),
        ("insert_text", (A, 5, "x"), IndexError, "XML content index out of range"),
        ("insert_text", (TEXT, 5, "x"), ValueError, "Only elements have child content"),
        ("insert_text", (NEXT, 0, "\0"), ValueError, "Illegal XML character"),
        ("insert_comment", (A, 0, "x-"), ValueError, "Invalid XML comment"),
        ("insert_pi", (A, 0, "XmL"), ValueError, "Invalid or reserved XML processing-instruction target"),
        ("insert_pi", (A, 0, "p", "?>"), ValueError, "Processing instruction contains '?>'"),
        ("move_node", (A, B, 0), ValueError, "Cannot move a node into itself or its descendant"),
        ("move_node", (NEXT, B, 0), ReferenceError, STALE),
        ("copy", (NEXT, B, 2), IndexError, "XML content index out of range"),
        ("set_text", (A, "x"), ValueError, "set_text requires text-only content; mixed content is not replaced"),
        ("set_text", (PI, "x"), ValueError, "Use replace_node to replace a processing instruction"),
        ("set_text", (SPACE, "x"), ValueError, "Character data outside the document element"),
        ("set_attribute", (NEXT, "", "x", "&" * 209_716), ValueError, "XML attribute exceeds the 1 MiB limit"),
        ("set_attribute", (A, "", "xmlns", ""), ValueError, "Use declare_namespace for namespace declarations"),
        ("set_attribute", (A, "", "x", "", "p"), ValueError, "An unqualified name cannot have a prefix"),
        ("set_attribute", (A, "u", "x", "", ""), ValueError, "Namespaced attributes require a nonempty prefix"),
        ("set_attribute", (A, "d", "x", ""), ValueError, "New namespace requires an explicit prefix"),
        ("set_attribute", (A, "v", "x", "", "p"), ValueError, REBINDING),
        ("rename", (A, "v", "x", ""), ValueError, REBINDING),
        ("set_attribute_ns", (A, "", "x", "", "n"), ValueError, "Invalid reserved or empty namespace binding"),
        ("declare_namespace", (A, "p", "v"), ValueError, "Namespace binding conflicts with an existing name"),
        ("declare_namespace", (B, "", "v"), ValueError, "Namespace binding conflicts with an existing name"),
        ("insert_xml", (A, 0, b"<c/><x:y/>"), ValueError, 'Unbound XML prefix "x"'),
        ("insert_xml", (A, 0, b"<?xml version='1.0'?><c/>"), ValueError, "XML declaration must occur at the start"),
        ("insert_xml", (A, 0, b"</fragment><fragment>"), ValueError, ONE_ROOT),
        ("insert_xml", (A, 0, b"<c>" * 256 + b"</c>" * 256), ValueError, TOO_DEEP),
        ("replace_node", (A, b""), ValueError, ONE_ROOT),
        ("replace_node", (TOP, b"<c/>"), ValueError, ONE_ROOT),
        ("replace_node", (A, b"x<c/>"), ValueError, "Character data outside the document element"),
        ("replace", (b"<c>",), ValueError, "Unclosed XML element"),
        ("move_to", (B, Xml(SAMPLE), A, 0), ValueError, "Cross-part movement is not supported"),
    ],
    ids=lambda value: value[:30] if isinstance(value, str) else "",
)
def test_a_refusal_changes_nothing(method, arguments, kind, message):
    tree = Xml(SAMPLE)
    with refused(kind, message):
        getattr(tree, method)(*arguments)
    assert (tree.bytes(), tree.revision) == (SAMPLE, 0)
    assert tree.insert_text(A, 0, "") == NEXT


def test_an_edit_that_fails_halfway_still_counts_as_a_change():
    tree = Xml(b"<a/>")
    with refused(ValueError, "XML attribute exceeds the 1 MiB limit"):
        tree.set_attribute_ns(0, "u", "x", "<" * (1 << 19), "p")
    assert (tree.bytes(), tree.revision) == (b'<a xmlns:p="u"/>', 1)


def test_set_text_keeps_the_first_text_node_and_ids_are_never_reused():
    tree = Xml(b"<a>x</a>")
    second = tree.insert_text(0, 1, "y")
    tree.set_text(0, "z")
    assert (tree.children(0), tree.text(1)) == ([1], "z")
    with refused(ReferenceError, STALE):
        tree.text(second)
    assert tree.insert_text(0, 0, "") == second + 1


def test_a_copy_keeps_its_bindings_and_inherits_the_others():
    source = Xml(b"<a xmlns:p='u'><p:b><c/></p:b></a>")
    target = Xml(b"<r xmlns:q='w' xmlns:p='v'/>")
    assert source.copy_to(1, target, 0, 0) == 1
    assert target.bytes() == b'<r xmlns:q="w" xmlns:p="v"><p:b xmlns:p="u"><c/></p:b></r>'
    assert json.loads(target.node(2))["namespaces"][2:] == [["p", "u"], ["q", "w"]]
    assert source.revision == 0
    assert source.copy_to(2, source, 0, 0) == 3
    source.move_to(3, source, 1, 1)
    assert source.children(1) == [2, 3]


def test_placing_a_subtree_respects_the_depth_limit():
    tree = Xml(b"<r><x><y/></x>" + b"<a>" * 254 + b"</a>" * 254 + b"</r>")
    deepest = tree.element_ids()[-1]
    for place in (tree.copy, tree.move_node):
        with refused(ValueError, TOO_DEEP):
            place(1, deepest, 0)
        place(1, tree.parent(deepest), 0)


def test_emptied_slots_count_towards_the_node_limit():
    tree = Xml(b"<r><x><y/></x><z>" + b"<a/>" * 999_995 + b"</z></r>")
    tree.delete(3)
    for overflow in (
        lambda: tree.copy(1, 0, 0),
        lambda: tree.insert_xml(0, 0, b"<b/><c/>"),
        lambda: tree.replace(b"<b><c/></b>"),
    ):
        with refused(ValueError, TOO_MANY):
            overflow()
    assert (tree.revision, tree.copy(2, 0, 0)) == (1, 999_999)


def test_positions_among_many_siblings_in_any_order():
    tree = Xml(b"<r>" + b"<a/>" * 500 + b"</r>")
    model = tree.children(0)
    chance = random.Random(1)
    while model:
        index = chance.randrange(len(model))
        assert tree.position(model[index]) == (0, index)
        tree.delete(model.pop(index))


def test_replace_keeps_the_handle_and_the_input_but_no_id():
    tree = Xml(b"<a><b/></a>")
    data = "<?xml version='1.0'?><c />".encode("utf-16")
    tree.replace(data)
    assert (tree.bytes(), tree.revision, tree.root) == (data, 1, 2)
    assert tree.document_text() == '<?xml version="1.0" encoding="UTF-8"?><c/>'
    with refused(ReferenceError, STALE):
        tree.text(0)


def test_an_invalidated_tree_refuses_all_but_its_revision_and_identity():
    tree = Xml(b"<a/>")
    tree.invalidate()
    for use in (tree.bytes, tree.element_ids, lambda: tree.replace(b"<a/>"), lambda: tree.insert_text(0, 0, "\0")):
        with refused(ReferenceError, STALE):
            use()
    tree.invalidate()
    assert tree.revision == 2
    assert tree.same_state(tree) and not tree.same_state(Xml(b"<a/>"))


# Each edit with arguments that would each be refused in their own right, after the state of the tree.
DEAD = 999_999
BAD_EDITS = {
    "copy": lambda tree: tree.copy(DEAD, DEAD, 9),
    "delete": lambda tree: tree.delete(DEAD),
    "rename": lambda tree: tree.rename(DEAD, "", "1"),
    "set_text": lambda tree: tree.set_text(DEAD, "\0"),
    "insert_pi": lambda tree: tree.insert_pi(DEAD, 9, "xml", "?>"),
    "move_node": lambda tree: tree.move_node(DEAD, DEAD, 9),
    "insert_text": lambda tree: tree.insert_text(DEAD, 9, "\0"),
    "set_attribute": lambda tree: tree.set_attribute(DEAD, "", "1", "\0"),
    "insert_comment": lambda tree: tree.insert_comment(DEAD, 9, "--"),
    "remove_attribute": lambda tree: tree.remove_attribute(DEAD, "", ""),
    "set_attribute_ns": lambda tree: tree.set_attribute_ns(DEAD, "", "x", "", "xmlns"),
    "declare_namespace": lambda tree: tree.declare_namespace(DEAD, "xmlns", ""),
    "replace": lambda tree: tree.replace(b"<a/>"),
    "attach_xml": lambda tree: tree.attach_xml(DEAD, b"<a/>", 9),
    "insert_xml": lambda tree: tree.insert_xml(DEAD, 9, b"<?"),
    "replace_node": lambda tree: tree.replace_node(DEAD, b"<?"),
    "attach_element": lambda tree: tree.attach_element(DEAD, Xml(b"<a/>"), 0, 9),
    "copy_to": lambda tree: Xml(b"<a/>").copy_to(0, tree, DEAD, 9),
    "move_to": lambda tree: tree.move_to(DEAD, tree, DEAD, 9),
}


@pytest.mark.parametrize("edit", BAD_EDITS)
def test_the_state_of_a_tree_is_refused_before_anything_that_an_edit_is_given(edit):
    package = signed_package()
    tree = package.xml(package.main_part)
    with refused(ValueError, "Signed packages are read-only"):
        BAD_EDITS[edit](tree)
    tree.invalidate()
    with refused(ReferenceError, STALE):
        BAD_EDITS[edit](tree)
    assert tree.revision == 1


@pytest.mark.parametrize(
    "method, arguments, data",
    [
        ("remove_attribute", (1, "", "absent"), b"<a><b/></a>"),
        ("set_text", (1, ""), b"<a><b/></a>"),
        ("rename", (1, "", "b"), b"<a><b/></a>"),
        ("declare_namespace", (1, "p", "urn:u"), b'<a xmlns:p="urn:u"><b/></a>'),
    ],
)
def test_an_edit_that_changes_nothing_still_moves_the_revision(method, arguments, data):
    tree = Xml(data)
    getattr(tree, method)(*arguments)
    assert (tree.bytes(), tree.revision) == (data, 1)
    tree.insert_text(0, 0, "")
    assert tree.revision == 2
