"""The analysis as a whole: its report, the checks against the model, and its arguments."""

import json

import pytest
from support import corpus, refused
from support.analysis import TARGETS, Analysis, document
from support.markup import W, clark, element_at, tree

from tavix._core import Xml, analyze

ORDINARY = document(
    """
    <w:p w:rsidR='00A1B2C3' w14:paraId='1A2B3C4D'>
      <w:pPr><w:pStyle w:val='Heading1'/><w:spacing w:before='240'/><w:jc w:val='center'/></w:pPr>
      <w:bookmarkStart w:id='0' w:name='top'/>
      <w:r><w:rPr><w:b/><w:color w:val='FF0000'/><w14:ligatures w14:val='all'/></w:rPr>
        <w:t xml:space='preserve'>Terms </w:t></w:r>
      <w:bookmarkEnd w:id='0'/>
      <w:ins w:id='1' w:author='Ann' w:date='2024-05-01T10:00:00Z'><w:r><w:t>agreed</w:t></w:r></w:ins>
    </w:p>
    <w:sdt><w:sdtPr><w:alias w:val='Party'/></w:sdtPr><w:sdtEndPr/><w:sdtContent><w:p/></w:sdtContent></w:sdt>
    <w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w='100'/></w:tblGrid><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>
    <w:sectPr><w:pgSz w:w='12240' w:h='15840'/></w:sectPr>
    """,
    "mc:Ignorable='w14'",
)


@pytest.mark.parametrize("target", TARGETS)
def test_an_ordinary_document_has_no_issue(target):
    report = Analysis(ORDINARY, target)
    assert (report.issues, report.gaps("particle:"), report.coverage["xsd_roots_checked"]) == ([], [], 1)


def test_the_report_on_one_defect_of_each_category():
    mark = "<w:bookmarkStart w:id='1' w:name='é\"\\&#9;'/>"
    xml = tree(document(f"<w:p mc:Ignorable='é\"\\&#9;'>{mark}{mark}</w:p><w:p odd=''/>"))
    text = analyze(xml, target="Office2010")
    report = json.loads(text)
    assert text == json.dumps(report, ensure_ascii=False, separators=(",", ":"), sort_keys=True)

    def record(category, rule_id, node, expected, actual, provenance):
        fields = {"category": category, "rule_id": rule_id, "node": node, "expected": expected, "actual": actual}
        return fields | {"rule_provenance": provenance, "severity": "error"}

    paragraph_source = report["issues"][0]["rule_provenance"]
    assert paragraph_source["path"].endswith("wordprocessingml_2006_main.json") and paragraph_source[
        "pointer"
    ].startswith("/Types/")
    compatibility_source = {"source": "SDK CompatibilityRuleAttributesValidator / AlternateContentValidator"}
    unique = "count(distinct-values(//w:bookmarkStart/@w:id)) = count(//w:bookmarkStart/@w:id)"
    rule = {"App": "All", "Context": "w:bookmarkStart", "Test": unique}
    message = f"Element '{clark('w:p')}', attribute 'odd': The attribute 'odd' is not allowed."
    assert report.pop("source").keys() == {"commit", "date", "license", "repo", "subject"}
    assert report == {
        "target": "Office2010",
        "issues": [
            record("schema", "undeclared-attribute", 5, "declared attribute", ["", "odd"], paragraph_source),
            record(
                "markup-compatibility", "mc-Ignorable", 2, "declared namespace prefixes", 'é"\\\t', compatibility_source
            ),
            record("semantic", "sdk-schematron-606", 4, unique, "constraint not satisfied", rule),
            record(
                "xsd",
                "xsd-1866",
                5,
                "bundled XSD constraint",
                message,
                {"engine": "libxml2", "source": "ECMA-376 / MS-DOCX XSD"},
            ),
        ],
        "coverage": {
            "complete": False,
            "gaps": ["semantic:sdk-schematron-827", "semantic:sdk-schematron-829"],
            "schema_nodes_checked": 6,
            "semantic_checks": 2,
            "skipped_regions": [],
            "xsd_roots_checked": 1,
        },
    }


def test_the_issues_of_one_element_come_in_the_order_of_the_checks():
    report = Analysis("<w14:ligatures w:odd='' mc:Ignorable='x'> a<w:b/><!--b-->c </w14:ligatures>", "Office2007")
    assert [(issue["rule_id"], issue["expected"], issue["actual"]) for issue in report.issues] == [
        ("mc-Ignorable", "declared namespace prefixes", "x"),
        ("element-version", "Office2010", "Office2007"),
        ("undeclared-attribute", "declared attribute", [W, "odd"]),
        ("leaf-child", "no element children", [2]),
        ("element-only-content", "no non-whitespace character data", " ac "),
    ]


def test_issues_quote_the_records_of_the_model():
    content, attribute = Analysis("<w:tabs><w:unknown/><w:tab w:val='left'/></w:tabs>").issues
    assert (content["rule_id"], content["actual"]) == ("child-particle", [None, "w:CT_TabStop/w:tab"])
    assert content["expected"]["Items"][0]["Name"] == "w:CT_TabStop/w:tab"
    assert (attribute["rule_id"], attribute["expected"]["QName"], attribute["actual"]) == (
        "attribute-required",
        "w:pos",
        None,
    )


def test_any_white_space_may_stand_between_elements():
    assert Analysis("<w:p>\n\u00a0<w:r/>\u2003</w:p>").issues == []


def test_an_untyped_element_is_a_gap_and_its_content_is_still_checked():
    report = Analysis("<list odd=''>text<w:b w:val='maybe' xml:lang='en' mc:Novel=''/><list/></list>")
    assert report.findings("schema") == [("attribute-lexical", "b", "maybe")]
    assert (report.gaps("untyped:", "mc:"), report.coverage["schema_nodes_checked"]) == (
        ["mc:Novel", "untyped:{}list"],
        1,
    )


def test_what_an_unresolved_base_might_declare_is_a_gap():
    report = Analysis("<w:p><w:customXml w:odd=''><w:customXmlPr/><w:r/></w:customXml></w:p>")
    assert report.issues == []
    assert report.gaps("source-base:", "undeclared-attribute:") == [
        "source-base:w:CT_CustomXmlRun/w:customXml:CustomXmlElement",
        f"undeclared-attribute:w:CT_CustomXmlRun/w:customXml:{clark('w:odd')}",
    ]


@pytest.mark.parametrize("content", ["<w:sdtContent/><w:sdtPr/>", "<w:sdtPr/><w:sectPr/>", "<w:unknown/>"])
def test_the_children_of_a_content_control_are_still_judged(content):
    report = Analysis(f"<w:p><w:sdt>{content}</w:sdt></w:p>")
    assert [(issue["rule_id"], issue["node"]) for issue in report.issues] == [
        ("child-particle", element_at(report.xml, "w:sdt"))
    ]


@pytest.mark.parametrize(
    ("name", "value"),
    [
        ("target", None),
        ("dependencies", {"a": b"<a/>"}),
        ("relationships", {"rId1": None}),
        ("complete_dependencies", 1),
    ],
)
def test_an_argument_of_the_wrong_type_is_named(name, value):
    with pytest.raises(TypeError, match=name):
        analyze(tree("<w:p/>"), **{name: value})


def test_dead_trees_are_refused_before_an_unknown_target_and_no_lock_stays_held():
    xml, dead = tree("<w:p/>"), tree("<w:p/>")
    dead.invalidate()
    for subject, dependencies in (dead, None), (xml, {"unused": dead}):
        with refused(ReferenceError, "XML node or document is no longer live"):
            analyze(subject, "Office97", dependencies)
    for target in "", "office2010":
        with refused(ValueError, "unknown validation target"):
            analyze(xml, target)
    xml.set_text(xml.root, "still editable")


@corpus.needs_corpus
def test_every_part_of_the_corpus_can_be_analysed_for_every_target():
    for data in sorted({data for path in corpus.archives() for data in corpus.xml_parts(path).values()}):
        xml = Xml(data)
        assert all(xml.is_element(issue["node"]) for target in TARGETS for issue in Analysis(xml, target).issues)
