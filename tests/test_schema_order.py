"""Schema order: where new children land, how children are sorted, and why either is refused."""

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st
from lxml import etree
from support import corpus, refused
from support.differential import node_at, same_as_fresh
from support.markup import NAMESPACES, W, element_at, markup, names_under, tree

from tavix._core import Xml, reorder_children

STALE = "XML node or document is no longer live"
PARAGRAPH = "<w:document><w:body><w:p>{}</w:p></w:body></w:document>"


@pytest.mark.parametrize(
    ("parent", "children", "new", "expected"),
    [
        ("w:pPr", "", "w:jc", "NEW"),
        ("w:pPr", "<w:pStyle/><w:numPr/>", "w:keepNext", "pStyle NEW numPr"),
        ("w:pPr", "<w:jc/>", "w:pStyle", "NEW jc"),
        ("w:pPr", " <w:pStyle/> <!--c--><w:jc/> ", "w:ind", "text pStyle text comment NEW jc text"),
        ("w:pPr", "<w:pStyle/> ", "w:jc", "pStyle text NEW"),
        ("w:pPr", "<w:numPr/><!--c--><w:pStyle/>", "w:keepNext", "pStyle comment NEW numPr"),
        ("w:pPr", "<w:rPr/><w:jc/><w:pStyle/>", "w:jc", "pStyle jc NEW rPr"),
        ("w:p", "<w:r/><w:hyperlink/>", "w:pPr", "NEW r hyperlink"),
        ("w:body", "<w:sectPr/><w:tbl/><w:p/><w:sdt/>", "w:p", "tbl p sdt NEW sectPr"),
    ],
)
def test_a_child_lands_at_its_schema_position(parent, children, new, expected):
    nesting = {"w:body": "<w:document>{}</w:document>", "w:p": "{}", "w:pPr": "<w:p>{}</w:p>"}[parent]
    xml = tree(nesting.format(f"<{parent}>{children}</{parent}>"))
    node = element_at(xml, parent)
    attached = xml.attach_xml(node, markup(f"<{new}/>"))

    names = names_under(xml, node)
    names[xml.children(node).index(attached)] = "NEW"
    assert " ".join(names) == expected
    assert xml.revision == 1


def test_attaching_at_an_index_sorts_the_new_subtree_and_nothing_else():
    xml = tree("<w:document><w:body><w:sectPr/><w:tbl/></w:body></w:document>")
    body = element_at(xml, "w:body")
    paragraph = markup("<w:p><w:r><w:t/><w:rPr><w:i/><w:b/></w:rPr></w:r><w:pPr><w:jc/><x/><w:pStyle/></w:pPr></w:p>")
    attached = xml.attach_xml(body, b"<?xml version='1.0'?><!--dropped-->" + paragraph, index=1)

    assert names_under(xml, body) == ["sectPr", "p", "tbl"]
    assert names_under(xml, attached) == ["pPr", "r"]
    assert names_under(xml, element_at(xml, "w:r")) == ["rPr", "t"]
    assert names_under(xml, element_at(xml, "w:rPr")) == ["b", "i"]
    assert names_under(xml, element_at(xml, "w:pPr")) == ["jc", "x", "pStyle"]


def test_attach_element_copies_from_another_tree_or_the_same():
    xml = tree(PARAGRAPH.format("<w:r>text</w:r>"))
    paragraph, run = element_at(xml, "w:p"), element_at(xml, "w:r")
    source = tree("<w:p><w:pPr w14:x='1'><w:jc/><w:pStyle/></w:pPr></w:p>")

    properties = xml.attach_element(paragraph, source, element_at(source, "w:pPr"))
    twin = xml.attach_element(paragraph, xml, run, index=1)

    assert xml.children(paragraph) == [properties, twin, run]
    assert names_under(Xml(xml.bytes()), 3) == ["pStyle", "jc"]
    assert source.revision == 0

    text = xml.children(run)[0]
    with refused(ValueError, "Expected an XML element"):
        xml.attach_element(paragraph, xml, text)
    with refused(ValueError, "Expected an XML element"):
        xml.attach_element(text, xml, run)
    with refused(IndexError, "XML content index out of range"):
        xml.attach_element(paragraph, xml, run, 4)
    source.invalidate()
    with refused(ReferenceError, STALE):
        xml.attach_element(paragraph, source, 0)
    assert xml.revision == 2


@pytest.mark.parametrize(
    ("document", "parent", "reason"),
    [
        ("<w:p><w:r/><w:pPr/><w:nonsense/></w:p>", "w:p", "w:nonsense has no unambiguous slot in w:CT_P/w:p"),
        ("<w:p><mc:AlternateContent/></w:p>", "w:p", "mc:AlternateContent has no unambiguous slot in w:CT_P/w:p"),
        ("<w:b/>", "w:b", "w:CT_OnOff/w:b has no child content model"),
        ("<w:p><w:nonsense/></w:p>", "w:nonsense", "w:nonsense has no unambiguous type inside w:CT_P/w:p"),
        ("<root><w:nonsense/></root>", "w:nonsense", "w:nonsense has no schema type because root has none"),
        ("<w:nonsense/>", "w:nonsense", "w:nonsense is not in the SDK schema"),
        (
            "<w:tcPr/>",
            "w:tcPr",
            "w:tcPr has no schema type on its own: it could be w:CT_TcPr/w:tcPr or w:CT_TcPrInner/w:tcPr or "
            "w:CT_TcPrStyle/w:tcPr or w:CT_TcPrStyleOverride/w:tcPr; "
            "build it inside its parent or attach it to a live one",
        ),
    ],
)
def test_children_without_an_order_are_explained_and_left_alone(document, parent, reason):
    xml = tree(document)
    node = element_at(xml, parent)

    with refused(ValueError, f"{reason}; supply index="):
        xml.attach_xml(node, markup("<w:r/>"))
    with refused(ValueError, reason):
        reorder_children(xml, node, deep=True)
    reorder_children(xml, node, strict=False)
    assert xml.revision == 0

    assert xml.attach_xml(node, markup("<w:r/>"), 0) == xml.children(node)[0]


@pytest.mark.parametrize(
    ("parent", "type_id", "new", "shown"),
    [
        ("w:body", "w:CT_Body/w:body", "<w14:conflictIns/>", "w14:conflictIns"),
        ("w:tbl", "w:CT_Tbl/w:tbl", "<w:bookmarkStart/>", "w:bookmarkStart"),
        ("v:textbox", "v:CT_Textbox/v:textbox", "<w:txbxContent/>", "w:txbxContent"),
        ("w:p", "w:CT_P/w:p", "<m xmlns='urn:schemas-microsoft-com:vml'/>", "v:m"),
        ("w:p", "w:CT_P/w:p", "<x:r xmlns:x='urn:unknown'/>", "r"),
    ],
)
def test_a_name_without_a_slot_needs_an_index(parent, type_id, new, shown):
    xml = tree(f"<{parent}/>")
    with refused(ValueError, f"{shown} has no unambiguous slot in {type_id}; supply index="):
        xml.attach_xml(xml.root, markup(new))


def test_a_wildcard_leaves_a_type_without_order():
    xml = tree("<v:textbox><w:txbxContent/></v:textbox>")
    with refused(ValueError, "v:CT_Textbox/v:textbox has no fixed child order"):
        reorder_children(xml, xml.root)


def test_deep_reordering_reaches_through_alternate_content_and_past_what_has_no_order():
    xml = tree(
        "<w:p><mc:AlternateContent><mc:Choice><w:r><w:t>text</w:t><w:rPr><w:i/><w:b/></w:rPr></w:r>"
        "</mc:Choice></mc:AlternateContent><w:pPr/></w:p>"
    )
    run, properties = element_at(xml, "w:r"), element_at(xml, "w:rPr")

    reorder_children(xml, run)
    assert (names_under(xml, run), names_under(xml, properties)) == (["rPr", "t"], ["i", "b"])
    reorder_children(xml, xml.root, deep=True, strict=False)
    assert (names_under(xml, xml.root), names_under(xml, properties)) == (["AlternateContent", "pPr"], ["b", "i"])

    text = xml.children(element_at(xml, "w:t"))[0]
    reorder_children(xml, run, deep=True)
    reorder_children(xml, text, deep=True)
    assert xml.revision == 2
    with refused(ValueError, "Expected an XML element"):
        reorder_children(xml, text)
    xml.delete(run)
    with refused(ReferenceError, STALE):
        reorder_children(xml, run, deep=True)


@corpus.needs_corpus
def test_reversed_properties_return_to_the_order_that_word_wrote():
    data = corpus.xml_parts(corpus.LARGEST)["word/styles.xml"]
    scrambled = etree.fromstring(data)
    for element in list(scrambled.iter("{*}style", "{*}pPr", "{*}rPr", "{*}tblPr")):
        element[:] = sorted(element, key=lambda child: child.tag, reverse=True)
    xml = Xml(etree.tostring(scrambled))

    reorder_children(xml, xml.root, deep=True)

    assert xml.revision == 1
    assert etree.canonicalize(xml.document_text()) == etree.canonicalize(data.decode())


# Calls that place, and edits that may change what a placement must find, each picked by a number.
LONG_BODY = "<w:document><w:body>" + "<w:p/>" * 40 + "<w:sectPr/></w:body></w:document>"
ATTACHED = ["<w:p/>", "<w:tbl/>", "<w:sectPr/>", '<w:bookmarkStart w:id="1" w:name="b"/>', "<w14:conflictIns/>"]
# No text: a parse joins neighbouring texts, which would make the fresh tree's child lists differ.
INSERTED = ["<w:p/>", "<w:sectPr/>", "<w14:conflictDel/>", "<!--c-->", "<?pi?>", "<w:tbl/><w:p/>"]
RENAMED = [(W, "p"), (W, "sectPr"), (W, "tbl"), (NAMESPACES["w14"], "conflictIns")]


def body_call(kind, number, other):
    """A call on the body of LONG_BODY, or on one of its children, that works through paths."""

    def on_child(use):
        def call(xml):
            body = node_at(xml, (0,))
            children = xml.children(body)
            return use(xml, body, children[number % len(children)]) if children else None

        return call

    def on_element(use):
        def call(xml):
            elements = xml.element_children(node_at(xml, (0,)))
            return use(xml, elements[number % len(elements)]) if elements else None

        return call

    source = Xml(markup(ATTACHED[number % len(ATTACHED)]))
    return [
        lambda xml: xml.attach_xml(node_at(xml, (0,)), markup(ATTACHED[number % len(ATTACHED)])),
        lambda xml: xml.attach_element(node_at(xml, (0,)), source, source.root),
        lambda xml: xml.attach_xml(node_at(xml, (0,)), markup("<w:p/>"), index=other % 50),
        lambda xml: xml.insert_xml(node_at(xml, (0,)), other % 50, markup(INSERTED[number % len(INSERTED)])),
        on_child(lambda xml, body, child: xml.delete(child)),
        on_element(lambda xml, child: xml.rename(child, *RENAMED[other % len(RENAMED)])),
        on_element(lambda xml, child: xml.set_attribute(child, W, "rsidR", str(other))),
        on_child(lambda xml, body, child: xml.move_node(child, body, other % (len(xml.children(body)) + 1))),
        on_element(lambda xml, child: xml.move_node(child, node_at(xml, (0, 0)), 0)),
        on_child(lambda xml, body, child: xml.replace_node(child, markup(INSERTED[other % len(INSERTED)]))),
        lambda xml: reorder_children(xml, node_at(xml, (0,)), strict=False),
        lambda xml: xml.rename(node_at(xml, (0,)), W, ["body", "tc", "body"][other % 3]),
    ][kind]


@settings(max_examples=300, deadline=None)
@given(st.lists(st.tuples(st.integers(0, 11), st.integers(0, 99), st.integers(0, 99)), max_size=40))
def test_placing_into_a_long_list_answers_as_a_fresh_tree_does(calls):
    xml = tree(LONG_BODY)
    for kind, number, other in [(0, 0, 0), *calls, (0, 0, 0)]:
        same_as_fresh(xml, body_call(kind, number, other))
