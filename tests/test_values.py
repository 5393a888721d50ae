"""Lexical forms and validators, tried on attributes and texts that the model declares with them."""

import pytest
from support.analysis import Analysis

from tavix._core import Xml, namespace_bindings

NAMESPACES = namespace_bindings()
VALUE_GAPS = ("datetime:", "decimal:", "enum-", "facet:", "lexical:", "list-facets:", "pattern:", "validator")
NUMBER, STRING = "facet:NumberValidator", "facet:StringValidator"
GUID = r"\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}"


def lone(element):
    prefix = element.partition(":")[0]
    return Xml(f"<{element} xmlns:{prefix}='{NAMESPACES[prefix]}'/>".encode())


def verdict(place, value, target="Microsoft365"):
    """The failure codes and then the gaps for a value, or its absence, at "element@attribute"."""
    element, qname = place.split("@")
    prefix, local = qname.split(":")
    xml = lone(element)
    if value is not None:
        xml.set_attribute(xml.root, NAMESPACES[prefix], local, value, prefix or None)
    report = Analysis(xml, target)
    issues = (issue for issue in report.issues if issue["rule_id"].startswith("attribute-"))
    codes = [issue["rule_id"].removeprefix("attribute-") for issue in issues if issue["expected"]["QName"] == qname]
    return codes + report.gaps(*VALUE_GAPS)


def integers(low, high):
    return [str(low), str(high), "+7", " 007\n"], [str(low - 1), str(high + 1), "7.0", "", "-", "+-1", "1 2", "\u00a07"]


FORMS = {
    "w14:cNvContentPartPr@:isComment": (["true", "false", "1", "0", " true\t"], ["True", "on", ""]),
    "w:bar@w:shadow": (["true", "false", "on", "off", "1", "0"], [" on", "ON", "t", ""]),
    "v:arc@o:oned": (["true", "false", "t", "f"], ["1", "F", ""]),
    "v:arc@o:ole": (["t", "false", ""], ["true ", "0"]),
    "w:pgNumType@w:chapStyle": (["0", "255"], ["256", "-0"]),
    "a:buFont@:pitchFamily": integers(-128, 127),
    "w:hpsRaise@w:val": integers(-(2**15), 2**15 - 1),
    "w:pgSz@w:code": integers(0, 2**16 - 1),
    "w:bookmarkStart@w:colFirst": integers(-(2**31), 2**31 - 1),
    "w:bar@w:sz": integers(0, 2**32 - 1),
    "w:endnoteReference@w:id": integers(-(2**63), 2**63 - 1),
    "emma:arc@emma:start": integers(0, 2**64 - 1),
    "cx:geoLocation@:latitude": (
        ["5", "5.", "-.5", "+5.25E-3", " 1e999 ", "INF", "-INF", "NaN"],
        ["+INF", "inf", "nan", "Infinity", "1,5", ".", "e5", "1e", "1e+", "1.2.3", "0x1", ""],
    ),
    "v:arc@:startangle": (
        ["-.000", "5.", " +0.1000 ", f"00{2**96 - 1}.0"],
        [str(2**96), "1" + "0" * 29, "1e5", ".", "-", ""],
    ),
    "w:cellMerge@w:date": (
        [
            "2024-02-29T23:59:59",
            " 2024-05-01T10:00:00.1234567891Z ",
            "0001-01-01T00:00:00+23:59",
            "9999-12-31T00:00:00-02:00",
        ],
        [
            "2023-02-29T10:00:00",
            "2024-13-01T10:00:00",
            "0000-05-01T10:00:00",
            "2024-05-01T24:00:00",
            "2024-05-01T10:60:00",
        ]
        + [
            "2016-12-31T23:59:60Z",
            "2024-05-01 10:00:00",
            "2024-05-01t10:00:00",
            "2024-05-01T10:00:00z",
            "2024-05-01T10:00",
        ]
        + [
            "2024-05-01T10:00:00.",
            "2024-05-01T10:00:00+24:00",
            "2024-05-01T10:00:00+0200",
            "2024-05-01T10:00:00Z1",
            "202",
            "",
        ],
    ),
    "w:documentProtection@w:algIdExt": (["", "0aFf"], ["0aF", " 0a ", "0g"]),
    "w:documentProtection@w:hash": (
        ["", " ", "QQ==", "QR= =", "QU\nJD", "+/8="],
        ["QQ", "QQ=", "Q===", "QQ=A", "QUJDQ", "QU-_"],
    ),
    "w:background@w:themeColor": (["accent1"], ["Accent1", " accent1", ""]),
    "dgm:forEach@:st": (["1", " 1  -2\u20033\n"], ["", " \u00a0", "1 x"]),
    "dgm:forEach@:axis": (["self ch"], ["self chx"]),
}


@pytest.mark.parametrize("place", FORMS)
def test_lexical_forms(place):
    good, bad = FORMS[place]
    assert [value for value in good + bad if "lexical" in verdict(place, value)] == bad


@pytest.mark.parametrize(
    ("place", "values", "gap"),
    [
        ("w:cellMerge@w:date", ["2024", "2024-05-01", "10:00:00Z"], "datetime:non-timestamp"),
        ("v:arc@:startangle", ["0." + "0" * 28 + "1", f"{2**96 // 10}.9"], "decimal:precision-rounding"),
        (
            "w:pgNumType@w:fmt",
            ["custom"],
            "enum-facet-version:DocumentFormat.OpenXml.Wordprocessing.NumberFormatValues",
        ),
        ("w:embedBold@w:fontKey", ["no guid"], f"pattern:{GUID}"),
        ("ac:characteristic@:vocabulary", ["no uri"], "facet:StringValidator.IsUri"),
    ],
)
def test_what_cannot_be_decided_passes_with_a_gap(place, values, gap):
    assert [verdict(place, value, "Office2007") for value in values] == [[gap]] * len(values)


@pytest.mark.parametrize(
    ("place", "good", "bad", "code"),
    [
        ("w:framePr@w:h", ["0", " 31680 "], ["31681"], NUMBER),
        ("w:lnNumType@w:start", ["0"], ["-1"], NUMBER),
        ("a:outerShdw@:kx", ["-5399999", "5399999"], ["-5400000", "5400000"], NUMBER),
        ("w10:borderbottom@:width", ["1"], ["0"], NUMBER),
        ("emma:arc@:from", ["0"], ["-1"], NUMBER),
        ("c:logBase@:val", ["2", "1e3"], ["1.999", "1000.001", "NaN", "INF"], NUMBER),
        ("c:majorUnit@:val", ["1e-300", "1e999"], ["1e-999", "-1e999"], NUMBER),
        ("emma:arc@emma:confidence", ["5000.5", "1." + "0" * 40], [], NUMBER),
        ("w:documentProtection@w:algIdExt", ["00112233"], ["0011", "0011223344"], STRING),
        ("w:comment@w:initials", ["é" * 9, "😀" * 4 + "a"], ["a" * 10, "😀" * 5], STRING),
        ("w:background@w:themeTint", ["f", "A0"], ["", "A00", "Ax", "A\n"], STRING),
        ("w:attr@w:name", ["é-1", "n" * 255], ["a:b", "1a", "n" * 256], STRING),
        ("emma:info@:id", ["a"], ["", "a b"], STRING),
        ("mso14:menuGroup@:idQ", ["val", "w:val"], ["a:b:c", ":a", "a:"], STRING),
        ("w:embedBold@w:fontKey", [], [" a", "a ", "a  b", "a\tb"], STRING),
        ("w:background@w:color", ["auto", "FF0000"], ["blue", "FF00"], "union"),
        ("w:bookmarkStart@w:id", ["0", "-2"], ["-1", "x"], "union"),
    ],
)
def test_validators(place, good, bad, code):
    expected = dict.fromkeys(good, []) | dict.fromkeys(bad, [code])
    assert {value: verdict(place, value) for value in expected} == expected


def test_a_malformed_value_fails_every_validator_after_its_type():
    assert verdict("w:endnoteReference@w:id", "abc") == ["lexical", "facet:RequiredValidator", NUMBER]


@pytest.mark.parametrize(
    ("place", "value", "in_2007", "in_2010", "latest"),
    [
        ("w:statusText@w:val", "x" * 139, [STRING], [], []),
        ("w:statusText@w:val", "x" * 141, [STRING], [STRING], [STRING]),
        ("w:framePr@w:x", "2cm", [NUMBER], [], []),
        ("w:stylePaneSortMethod@w:val", "00FF", [], ["facet:EnumValidator"], ["facet:EnumValidator"]),
        ("w:cnfStyle@w:val", None, ["required"], [], ["required"]),
        ("w:p@w14:paraId", "00", ["version", STRING], [STRING], [STRING]),
    ],
)
def test_validators_follow_the_target(place, value, in_2007, in_2010, latest):
    assert [verdict(place, value, target) for target in ("Office2007", "Office2010", "Microsoft365")] == [
        in_2007,
        in_2010,
        latest,
    ]


@pytest.mark.parametrize(
    ("element", "good", "bad"),
    [("wp:posOffset", " -12 ", "twelve"), ("wp:posOffset", "0", ""), ("xne:sqref", "A1 B2", " ")],
)
def test_the_text_of_an_element_is_validated(element, good, bad):
    def findings(text):
        xml = lone(element)
        xml.set_text(xml.root, text)
        return [(rule_id, actual) for rule_id, _, actual in Analysis(xml).findings("schema")]

    assert (findings(good), findings(bad)) == ([], [(f"element-{NUMBER}", bad)])
