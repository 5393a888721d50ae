"""Which content counts for a target, and which Markup Compatibility markup is malformed."""

import pytest
from support.analysis import Analysis, document
from support.markup import clark, element_at

CHOICE, FALLBACK = "<mc:Choice Requires='w'/>", "<mc:Fallback/>"
BAD_SEQUENCE = ("mc-content", "AlternateContent", "invalid branch sequence")


def alternatives(content, attributes=""):
    return f"<mc:AlternateContent {attributes}>{content}</mc:AlternateContent>"


def probe(name):
    """A paragraph with one defect, by whose `name` a report shows that it was read."""
    return f"<w:p {name}=''/>"


def choice(requires, name):
    return f"<mc:Choice Requires='{requires}' xmlns:x='urn:x'>{probe(name)}</mc:Choice>"


def fallback(name):
    return f"<mc:Fallback>{probe(name)}</mc:Fallback>"


def probes_read(report):
    """Those that the model's checks met, in document order. The XSD validation must have met the same."""
    names = [
        actual[1] for rule_id, _, actual in reversed(report.findings("schema")) if rule_id == "undeclared-attribute"
    ]
    assert [actual.split("'")[3] for _, _, actual in report.findings("xsd")] == names
    return names


@pytest.mark.parametrize(
    ("content", "target", "selected", "read"),
    [
        (choice("w14", "new") + fallback("old"), "Office2010", "Choice", ["new"]),
        (choice("w14", "new") + fallback("old"), "Office2007", "Fallback", ["old"]),
        (choice("w14", "new"), "Office2007", None, []),
        (
            choice("w x", "a") + choice("undeclared", "b") + choice("", "c") + choice("w", "d"),
            "Microsoft365",
            "Choice",
            ["c"],
        ),
        (choice("xml mc\u00a0w", "a"), "Office2007", "Choice", ["a"]),
        (fallback("a") + choice("w", "b"), "Office2007", "Choice", ["b"]),
        (f"<mc:Choice>{probe('a')}</mc:Choice>" + fallback("b") + fallback("c"), "Office2007", "Fallback", ["b"]),
    ],
)
def test_one_branch_takes_the_place_of_alternate_content(content, target, selected, read):
    report = Analysis(document(probe("before") + alternatives(content) + probe("after")), target)
    node = element_at(report.xml, "mc:AlternateContent")
    assert report.coverage["skipped_regions"] == [
        {"node": node, "reason": "unselected-mc-branches", "selected": selected}
    ]
    assert probes_read(report) == ["before", *read, "after"]


def test_nested_alternatives_are_recorded_outermost_first_and_only_in_the_branch_taken():
    inner, malformed = alternatives(choice("x", "no") + fallback("yes")), alternatives("")
    report = Analysis(
        document(alternatives(f"<mc:Choice Requires='w'>{inner}</mc:Choice><mc:Fallback>{malformed}</mc:Fallback>"))
    )
    assert [region["selected"] for region in report.coverage["skipped_regions"]] == ["Choice", "Fallback"]
    assert (probes_read(report), report.of("markup-compatibility")) == (["yes"], [])


@pytest.mark.parametrize(
    ("on_root", "on_element", "read"),
    [
        ("mc:Ignorable='x'", "", []),
        ("", "mc:Ignorable='x'", []),
        ("xmlns:y='urn:x' mc:Ignorable='y'", "", []),
        ("mc:Ignorable='x' mc:ProcessContent='x:other x:wrapper'", "mc:Ignorable='w14'", ["inside"]),
        ("mc:Ignorable='x'", "mc:ProcessContent='x:*'", ["inside"]),
        ("mc:Ignorable='x w14' mc:ProcessContent='x:other w14:* wrapper'", "", []),
    ],
)
def test_an_unknown_ignorable_element_is_skipped_unless_its_content_is_to_be_processed(on_root, on_element, read):
    report = Analysis(document(f"<x:wrapper {on_element}>{probe('inside')}</x:wrapper>", f"xmlns:x='urn:x' {on_root}"))
    skipped = [] if read else [{"node": 2, "reason": "ignorable-unknown"}]
    assert (probes_read(report), report.coverage["skipped_regions"]) == (read, skipped)


def test_an_ignorable_element_counts_from_its_own_version_on():
    text = "<w:rPr mc:Ignorable='w14'><w14:ligatures w14:val='bad'/></w:rPr>"
    early, late = Analysis(text, "Office2007"), Analysis(text, "Office2010")
    assert (early.issues, early.coverage["skipped_regions"]) == ([], [{"node": 1, "reason": "ignorable-unknown"}])
    assert (late.findings("schema")[0], late.coverage["skipped_regions"]) == (
        ("attribute-lexical", "ligatures", "bad"),
        [],
    )


def test_ignorable_reaches_the_content_of_its_element_and_no_further():
    body = (
        "<w:p mc:Ignorable='x' x:a=''><w:r x:b=''/></w:p><w:p x:c=''/>"
        "<w:p mc:Ignorable='x'><w:r xmlns:x='urn:y' x:d=''/></w:p>"
    )
    assert [actual for _, _, actual in Analysis(document(body, "xmlns:x='urn:x'")).findings("schema")] == [
        ["urn:y", "d"],
        ["urn:x", "c"],
    ]


def test_a_newer_attribute_is_not_checked_where_it_is_ignorable():
    report = Analysis(document("<w:p w14:paraId='bad'/>", "mc:Ignorable='w14'"), "Office2007")
    assert (report.issues, report.gaps("xsd:")) == ([], [f"xsd:extension-attribute:{clark('w14:paraId')}"])


@pytest.mark.parametrize(
    ("body", "expected"),
    [
        (
            "<w:p mc:Ignorable='w14' mc:MustUnderstand='' "
            "mc:PreserveElements='w14:* w14:' mc:ProcessContent='' xml:lang='en'/>",
            [],
        ),
        (
            "<w:p mc:MustUnderstand='z' mc:Ignorable='x y'/>",
            [("mc-Ignorable", "p", "x y"), ("mc-MustUnderstand", "p", "z")],
        ),
        ("<w:p mc:ProcessContent=' '/>", [("mc-ProcessContent", "p", " ")]),
        ("<w:p mc:Ignorable='w14'><w:r mc:PreserveElements='w14:a'/></w:p>", [("mc-PreserveElements", "r", "w14:a")]),
        (
            "<w:p mc:Ignorable='w14' mc:ProcessContent='w:a' "
            "mc:PreserveAttributes='w14:a:b' mc:PreserveElements='w14'/>",
            [
                ("mc-PreserveElements", "p", "w14"),
                ("mc-PreserveAttributes", "p", "w14:a:b"),
                ("mc-ProcessContent", "p", "w:a"),
            ],
        ),
        ("<w:p mc:Ignorable='w14' mc:ProcessContent='w14:*' xml:lang='en'/>", [("mc-xml-attribute", "p", "lang")]),
        (
            alternatives(CHOICE + CHOICE + "text" + FALLBACK, "xml:space='preserve'"),
            [("mc-xml-attribute", "AlternateContent", "space")],
        ),
        (alternatives(CHOICE + "<mc:Fallback Requires='w'/>"), [("mc-unprefixed-attribute", "Fallback", "Requires")]),
        (
            alternatives("<mc:Choice/><mc:Choice Requires='w x'/>"),
            [("mc-requires", "Choice", None), ("mc-requires", "Choice", "w x")],
        ),
        (alternatives("<mc:Choice/><w:p/>"), [("mc-requires", "Choice", None), BAD_SEQUENCE]),
        (alternatives(FALLBACK), [BAD_SEQUENCE]),
        (alternatives(FALLBACK + CHOICE), [BAD_SEQUENCE]),
        (alternatives(CHOICE + FALLBACK + FALLBACK), [BAD_SEQUENCE]),
    ],
)
def test_malformed_markup(body, expected):
    assert Analysis(document(body)).findings("markup-compatibility") == expected
