"""Element types, and the tables of the schema model."""

import pytest
from lxml import etree
from support import refused
from support.markup import NAMESPACES, W, element_at, tree

from tavix import _core
from tavix._core import check_element_type, child_of_type, count_elements, element_type, elements_of_type

STALE = "XML node or document is no longer live"
RETYPED = "XML element type changed; reacquire its typed view"
RUN = "w:CT_R/w:r"


@pytest.mark.parametrize(
    ("document", "element", "expected"),
    [
        ("<w:document/>", "w:document", "w:CT_Document/w:document"),
        ("<w:b/>", "w:b", "w:CT_OnOff/w:b"),
        (f"<other:b xmlns:other='{W}'/>", "w:b", "w:CT_OnOff/w:b"),
        ("<a:alphaMod/>", "a:alphaMod", "a:CT_AlphaModulateEffect/a:alphaMod"),
        ("<a:ext/>", "a:ext", None),
        ("<w:r><w:rPr/></w:r>", "w:rPr", "w:CT_RPr/w:rPr"),
        ("<w:p><w:pPr><w:rPr/></w:pPr></w:p>", "w:rPr", "w:CT_ParaRPr/w:rPr"),
        (
            "<w:r><mc:AlternateContent><mc:Choice><w:rPr/></mc:Choice></mc:AlternateContent></w:r>",
            "w:rPr",
            "w:CT_RPr/w:rPr",
        ),
        ("<w:r><mc:AlternateContent><mc:Choice/></mc:AlternateContent></w:r>", "mc:Choice", None),
        ("<w:body><w:b/></w:body>", "w:b", None),
        ("<w:body><w:unknown><w:b/></w:unknown></w:body>", "w:b", "w:CT_OnOff/w:b"),
    ],
)
def test_an_element_is_typed_by_its_name_and_ancestors(document, element, expected):
    xml = tree(document)
    node = element_at(xml, element)
    assert element_type(xml, node) == expected
    check_element_type(xml, node, expected)
    with refused(ReferenceError, RETYPED):
        check_element_type(xml, node, None if expected else RUN)


@pytest.fixture
def body():
    return tree(
        "<w:body><w:p>text<w:pPr/><w:r/><mc:AlternateContent><mc:Choice><w:r/></mc:Choice></mc:AlternateContent></w:p>"
        "<w:r/><w:p><w:r/><w:r/></w:p></w:body>"
    )


def test_elements_are_selected_by_type_in_document_order(body):
    first, misplaced, second = body.children(body.root)
    runs = [node for node in body.element_ids() if body.qname(node) == (W, "r") and node != misplaced]

    assert elements_of_type(body) == body.element_ids()
    assert elements_of_type(body, RUN) == runs
    assert elements_of_type(body, RUN, root=first) == runs[:2]
    assert elements_of_type(body, None, second) == runs[2:]
    assert elements_of_type(body, "w:CT_Body/w:body") == [body.root]
    assert elements_of_type(body, "w:CT_Body/w:body", body.root) == []
    assert [count_elements(body, type_id) for type_id in (None, RUN, "w:CT_Body/w:body", "")] == [11, 4, 1, 0]


def test_child_of_type_finds_the_only_direct_child(body):
    first, _, second = body.children(body.root)
    wrapper = element_at(body, "mc:AlternateContent")

    assert child_of_type(body, first, RUN) == element_at(body, "w:r")
    assert child_of_type(body, wrapper, None) == element_at(body, "mc:Choice")
    assert child_of_type(body, body.root, RUN) is None
    with refused(ValueError, f"Multiple {RUN} children"):
        child_of_type(body, second, RUN)
    with refused(ValueError, "Multiple Element children"):
        child_of_type(body, first, None)


def test_text_has_no_type_and_dead_nodes_are_stale(body):
    text = body.children(element_at(body, "w:p"))[0]
    assert (child_of_type(body, text, RUN), elements_of_type(body, RUN, text)) == (None, [])
    with refused(ValueError, "Expected an XML element"):
        element_type(body, text)

    body.delete(text)
    for query, *arguments in (element_type, text), (child_of_type, text, None), (elements_of_type, None, text):
        with refused(ReferenceError, STALE):
            query(body, *arguments)


JUSTIFICATION = "<w:p><w:pPr><w:jc {}/></w:pPr></w:p>"
ANCHOR = "<anchor xmlns='http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing' {}/>"


def typed_view(document):
    """The first three arguments of typed access, for the last element of a document."""
    xml = tree(document)
    node = xml.element_ids()[-1]
    return xml, node, element_type(xml, node)


@pytest.mark.parametrize(
    ("document", "property", "expected"),
    [
        ("<w:b w:val='on'/>", "Val", "true"),
        (f"<w:b xmlns:other='{W}' other:val='0'/>", "Val", "false"),
        ("<w:b val='on'/>", "Val", None),
        (ANCHOR.format("locked=' 1 '"), "Locked", "true"),
        (ANCHOR.format("distT=' 1 '"), "DistanceFromTop", " 1 "),
        (ANCHOR.format("w:locked='1'"), "Locked", None),
        ("<w:tblHeader w:val='on'/>", "Val", "on"),
        (JUSTIFICATION.format("w:val='start'"), "Val", "start"),
    ],
)
def test_typed_reading_normalises_truth_values_only(document, property, expected):
    assert _core.typed_attribute(*typed_view(document), property) == expected


def test_typed_writing_stores_the_text_under_the_declared_name():
    paragraph = _core.Xml(f"<p xmlns='{W}'/>".encode())
    _core.set_typed_attribute(paragraph, paragraph.root, "w:CT_P/w:p", "NoSpellError", "on")
    written = etree.fromstring(paragraph.bytes())
    assert (written.attrib, written.nsmap["w14"]) == ({f"{{{NAMESPACES['w14']}}}noSpellErr": "on"}, NAMESPACES["w14"])

    anchor = typed_view(ANCHOR.format("locked='1'"))
    _core.set_typed_attribute(*anchor, "Locked", "0")
    assert etree.fromstring(anchor[0].bytes()).attrib == {"locked": "0"}


def test_typed_access_refuses_bad_values_unknown_properties_and_stale_views():
    xml, *_ = view = typed_view("<w:bookmarkStart w:colFirst='x' w:name='kept'/>")
    with refused(ValueError, 'ColumnFirst: "x": lexical'):
        _core.typed_attribute(*view, "ColumnFirst")
    with refused(ValueError, r'Name: "\"\n' + "n" * 39 + '": facet:StringValidator'):
        _core.set_typed_attribute(*view, "Name", '"\n' + "n" * 39)
    with refused(ValueError, 'Val: "none": lexical, facet:RequiredValidator'):
        _core.set_typed_attribute(*typed_view(JUSTIFICATION.format("")), "Val", "none")
    with refused(
        NotImplementedError,
        "Unchecked setter constraints: enum-facet-version:DocumentFormat.OpenXml.Wordprocessing.JustificationValues",
    ):
        _core.set_typed_attribute(*typed_view(JUSTIFICATION.format("")), "Val", "left")
    with refused(ValueError, "unknown typed attribute"):
        _core.typed_attribute(*view, "name")
    with refused(ValueError, "unknown typed attribute"):
        _core.set_typed_attribute(xml, xml.root, "w:CT_Unknown/w:x", "Name", "new")
    assert xml.revision == 0

    xml.rename(xml.root, W, "b")
    with refused(ReferenceError, RETYPED):
        _core.typed_attribute(*view, "Name")
    with refused(ReferenceError, RETYPED):
        _core.set_typed_attribute(*view, "Name", "new")
    assert xml.attribute(xml.root, W, "name") == "kept"


def test_the_tables_of_the_model():
    namespaces = _core.namespace_bindings()
    assert (len(namespaces), namespaces[""], namespaces["w"]) == (168, "", W)

    enums = _core.facade_enums()
    facets = {full_name: (prefix, name, members) for full_name, prefix, name, members in enums}
    assert (len(enums), enums[0][1]) == (582, "a15")
    assert facets["DocumentFormat.OpenXml.Wordprocessing.OnOffOnlyValues"] == (
        "w",
        "OnOffOnlyValues",
        [("on", "on"), ("off", "off")],
    )
    assert facets["DocumentFormat.OpenXml.Wordprocessing.JustificationValues"][2][0] == ("Left", "left")

    types = {type_id: rest for type_id, *rest in _core.facade_types()}
    assert len(types) == 4119
    assert list(types) == sorted(types)
    assert types["w:CT_OnOff/w:b"] == ["w", "Bold", False, [("Val", "OnOffValue")]]
    assert types["a:ST_Coordinate/xdr:colOff"] == ["xdr", "ColumnOffset", True, []]

    on_off = _core.on_off_attributes()
    assert (len(on_off), on_off[0]) == (20, ("", "w:val"))
    assert {("w:hidden", "w:val"), ("w:tblHeader", "w:val")} < set(on_off)
