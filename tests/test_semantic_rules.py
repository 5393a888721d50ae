"""The three forms of semantic rule that are evaluated, and the gaps that the others leave."""

import pytest
from support.analysis import Analysis, document
from support.markup import NAMESPACES, tree

UNIQUE_FOOTNOTE_IN_SETTINGS, UNIQUE_FOOTNOTE, FOOTNOTE_EXISTS, HEADER_TYPE, UNIQUE_BOOKMARK = (
    f"sdk-schematron-{index}" for index in (4, 5, 6, 501, 606)
)
FOOTNOTES = "<w:footnotes><w:footnote w:id='1'/><w:other><w:footnote w:id='2'/></w:other></w:footnotes>"
HEADER = NAMESPACES["r"] + "/header"


def violations(report, rule_id):
    return [issue["node"] for issue in report.issues if issue["rule_id"] == rule_id]


def outcome(report, rule_id):
    """Whether a rule is broken; None if it was left undecided."""
    return None if f"semantic:{rule_id}" in report.coverage["gaps"] else bool(violations(report, rule_id))


def test_each_duplicated_value_is_reported_once_on_the_last_element_that_has_it():
    notes = "".join(f"<w:footnote w:id='{id}'/>" for id in ("1", "2", "1", "", "1", "3", "2", "", "03"))
    report = Analysis(f"<w:footnotes>{notes}</w:footnotes>")
    assert violations(report, UNIQUE_FOOTNOTE) == [7, 5]
    assert outcome(report, UNIQUE_FOOTNOTE_IN_SETTINGS) is None


@pytest.mark.parametrize(("target", "is_duplicated"), [("Office2007", False), ("Office2010", True)])
def test_only_the_branch_taken_holds_duplicates(target, is_duplicated):
    mark = "<w:bookmarkStart w:id='1' w:name='a'/>"
    branches = f"<mc:AlternateContent><mc:Choice Requires='w14'>{mark}</mc:Choice><mc:Fallback/></mc:AlternateContent>"
    assert outcome(Analysis(document(f"<w:p>{mark}</w:p>{branches}"), target), UNIQUE_BOOKMARK) == is_duplicated


@pytest.mark.parametrize(
    ("id", "relationships", "is_broken"),
    [
        ("rId1", {"rId1": HEADER}, False),
        ("rId1", {"rId1": HEADER + "s"}, True),
        ("rId1", {}, True),
        ("rId1", None, None),
        ("", None, False),
    ],
)
def test_relationship_types(id, relationships, is_broken):
    report = Analysis(f"<w:headerReference r:id='{id}'/>", relationships=relationships)
    assert outcome(report, HEADER_TYPE) == is_broken
    assert report.gaps("relationships") == ["relationships"] * (is_broken is None)


@pytest.mark.parametrize(
    ("id", "name", "complete", "is_broken"),
    [
        ("1", "FootnotesPart", False, False),
        ("2", "FootnotesPart", False, True),
        ("1", "/MainDocumentPart/FootnotesPart", False, None),
        ("1", "/MainDocumentPart/FootnotesPart", True, True),
        ("", "EndnotesPart", True, False),
    ],
)
def test_references_into_other_parts(id, name, complete, is_broken):
    report = Analysis(
        f"<w:footnoteReference w:id='{id}'/>", dependencies={name: tree(FOOTNOTES)}, complete_dependencies=complete
    )
    assert outcome(report, FOOTNOTE_EXISTS) == is_broken
    assert report.gaps("dependency:") == ["dependency:FootnotesPart"] * (is_broken is None)


def test_a_tree_can_be_its_own_dependency():
    run = "<w:r><w:footnoteReference w:id='1'/><w:footnoteReference w:id='2'/></w:r>"
    xml = tree(f"<w:footnotes><w:footnote w:id='1'><w:p>{run}</w:p></w:footnote></w:footnotes>")
    assert violations(Analysis(xml, dependencies={"FootnotesPart": xml, ".": xml}), FOOTNOTE_EXISTS) == [5]


def test_a_rule_of_another_form_is_a_gap_unless_it_is_newer_than_the_target():
    early, late = (Analysis(document("<w:p/><w:p/>"), target) for target in ("Office2007", "Office2010"))
    assert (early.coverage["semantic_checks"], early.gaps("semantic:")) == (4, [])
    assert (late.coverage["semantic_checks"], late.gaps("semantic:")) == (
        0,
        ["semantic:sdk-schematron-827", "semantic:sdk-schematron-829"],
    )
