"""Validating a whole package."""

import json
import zipfile

import pytest
from support import corpus, refused
from support.markup import W, element_at
from support.packages import (
    CORE_RELATIONSHIP,
    MAIN,
    package_of,
    relationship,
    relationship_type,
    strict_type,
    unzipped,
    word_type,
    zipped,
)
from support.parts import relate, reopened_without
from support.validation import package_issues, package_report

from tavix._core import Package, add_declared_part, analyze, validate_package

INVALID_PARAGRAPH = '<w:p w:unknown="1"/>'
FOOTNOTE_REFERENCE = '<w:p><w:r><w:footnoteReference w:id="1"/></w:r></w:p>'


def with_damage(package, *contents):
    """The package with the entries that hold `contents` no longer matching their checksums."""
    stored = zipped(unzipped(package.bytes()), zipfile.ZIP_STORED)
    for content in contents:
        stored = stored.replace(content, content.swapcase())
    return Package(stored)


def part_gaps(report):
    return [gap for gap in report["coverage"]["gaps"] if gap.partition(":")[2].startswith("/")]


def broken_references(package):
    """The part of each semantic issue, with the name of its element."""
    issues = [issue for issue in package_report(package)["issues"] if issue["category"] == "semantic"]
    return [(issue["part_uri"], package.xml(issue["part_uri"]).qname(issue["node"])[1]) for issue in issues]


def test_planted_defects_are_reported_in_order():
    package = package_of(INVALID_PARAGRAPH)
    relate(package, "image", "/word/damaged.png", b"damaged image", "image/png")
    relate(package, "numbering", "/word/numbering.xml", b"damaged numbering")
    relate(package, "footnotes", "/word/footnotes.xml", "<w:endnotes/>")
    relate(package, "settings", "/word/settings.xml", "<w:settings/>")
    relate(package, "styles", "/word/styles.xml", b"never read", "text/plain")
    relate(package, strict_type("worksheet"), "/word/sheet.xml", b"", "text/plain")
    relate(package, "settings", "/word/settings2.xml", "<w:settings/>")
    relate(package, "footer", "/word/footer.xml", "<w:ftr/>")
    relate(package, "footer", "/word/footer2.xml", "<w:ftr/>")
    relate(package, "image", "/word/lost.png", b"", "image/png", source="/word/sheet.xml")
    package = with_damage(reopened_without(package, "/word/lost.png"), b"damaged image", b"damaged numbering")
    before = package.bytes()
    report = package_report(package)

    lost = {
        "error": "No such OPC part: /word/lost.png",
        "part_uri": "/word/sheet.xml",
        "relationship_id": "rId1",
        "target": "/word/lost.png",
    }
    sheet = {
        "id": "rId6",
        "type": relationship_type("worksheet"),
        "target": "/word/sheet.xml",
        "target_mode": "Internal",
    }
    sheet |= {"part_uri": "/word/sheet.xml", "part_name": None}
    unreadable = "Invalid or unsupported ZIP archive: Invalid checksum"
    main, intact = {"path": "data/parts/MainDocumentPart.json"}, "readable payload with matching CRC and size"
    expected = [
        (
            "part-content-type",
            MAIN,
            word_type("styles"),
            {"content_type": "text/plain", "part_uri": "/word/styles.xml"},
            main,
        ),
        ("part-not-allowed", MAIN, "a permitted MainDocumentPart relationship", sheet, main),
        ("part-cardinality", MAIN, f"at most one {relationship_type('settings')}", 2, main),
        (
            "relationship-target",
            "/word/sheet.xml",
            "readable internal relationships",
            lost,
            {"path": "data/parts/None.json"},
        ),
        (
            "part-xml",
            "/word/numbering.xml",
            "well-formed XML",
            unreadable,
            {"path": "data/parts/NumberingDefinitionsPart.json"},
        ),
        (
            "part-root",
            "/word/footnotes.xml",
            [W, "footnotes"],
            [W, "endnotes"],
            {"path": "data/parts/FootnotesPart.json"},
        ),
        ("archive-integrity", "/word/damaged.png", intact, "Invalid checksum", {"source": "ZIP"}),
        ("archive-integrity", "/word/numbering.xml", intact, "Invalid checksum", {"source": "ZIP"}),
    ]
    common = {"category": "package", "severity": "error", "node": None, "target": "Microsoft365"}
    keys = ("rule_id", "part_uri", "expected", "actual", "rule_provenance")
    assert report["issues"][: len(expected)] == [dict(zip(keys, issue)) | common for issue in expected]
    assert {issue["part_uri"] for issue in report["issues"][len(expected) :]} == {MAIN}

    assert report["coverage"]["incomplete_dependencies"] == [
        lost,
        {"error": unreadable, "part_uri": "/word/numbering.xml"},
        {"error": "Invalid checksum", "part_uri": "/word/damaged.png"},
        {"error": "Invalid checksum", "part_uri": "/word/numbering.xml"},
    ]
    assert part_gaps(report) == ["opaque-part:/word/sheet.xml", "unchecked-part:/word/styles.xml"]
    assert report["scope"]["part_uris"] == [
        f"/word/{name}.xml" for name in ("document", "footnotes", "settings", "settings2", "footer", "footer2")
    ]
    assert package.bytes() == before


def test_a_required_relationship_is_missed():
    package = Package.new()
    relate(package, "urn:extension", "/other.bin", b"", "text/plain")
    relate(
        package,
        "pivotTable",
        "/pivot.xml",
        b"<a/>",
        "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotTable+xml",
        "/other.bin",
    )
    assert package_issues(package)[0] == (
        "part-required",
        "/pivot.xml",
        f"at least one {relationship_type('pivotCacheDefinition')}",
        0,
    )


def test_what_cannot_be_judged_is_a_gap_and_no_issue():
    package = Package.new()
    package.replace_part(MAIN, b'<document xmlns="http://purl.oclc.org/ooxml/wordprocessingml/main"/>')
    package.add_relationship(MAIN, relationship_type("styles"), "urn:elsewhere", "External")
    relate(package, "urn:extension", "/extension.xml", b"not XML", "text/xml")
    relate(
        package,
        CORE_RELATIONSHIP,
        "/core.xml",
        b"<any/>",
        "application/vnd.openxmlformats-package.core-properties+xml",
        "/",
    )
    package.set_custom_xml("id", b"not XML")

    report = package_report(package)
    assert [issue for issue in report["issues"] if issue["category"] == "package"] == []
    assert part_gaps(report) == [
        "opaque-part:/extension.xml",
        f"strict-part-root:{MAIN}",
        "unknown-part-root:/core.xml",
    ]
    assert report["scope"]["part_uris"] == [MAIN, "/core.xml", "/customXml/itemProps1.xml"]


def test_a_part_type_is_checked_only_from_its_version_on():
    package = Package.new()
    uris = [add_declared_part(package, "WordprocessingCommentsExPart").uri for _ in range(2)]
    earlier = package_report(package, "Office2010")
    assert (earlier["issues"], earlier["scope"]["part_uris"]) == ([], [MAIN])
    assert part_gaps(earlier) == ["unchecked-part:" + uri for uri in uris]
    later = package_report(package, "Office2013")
    assert [(issue["rule_id"], issue["target"]) for issue in later["issues"]] == [("part-cardinality", "Office2013")]
    assert later["scope"]["part_uris"] == [MAIN, *uris]


def test_the_reports_on_the_parts_are_merged():
    package = package_of(INVALID_PARAGRAPH)
    choice = '<mc:AlternateContent><mc:Choice Requires="w14"><w:p/></mc:Choice><mc:Fallback/></mc:AlternateContent>'
    relate(package, "header", "/word/header.xml", f"<w:hdr>{choice}{INVALID_PARAGRAPH}</w:hdr>")
    report = package_report(package)
    parts = {uri: json.loads(analyze(package.xml(uri), relationships={})) for uri in (MAIN, "/word/header.xml")}
    assert all(part["issues"] for part in parts.values()) and report["coverage"]["skipped_regions"]

    assert report == {
        "issues": [
            issue | {"part_uri": uri, "target": "Microsoft365"}
            for uri, part in parts.items()
            for issue in part["issues"]
        ],
        "scope": {"part_uris": list(parts)},
        "source": parts[MAIN]["source"],
        "target": "Microsoft365",
        "coverage": {
            **{
                key: sum(part["coverage"][key] for part in parts.values())
                for key in ("schema_nodes_checked", "semantic_checks", "xsd_roots_checked")
            },
            "skipped_regions": [
                region | {"part_uri": uri}
                for uri, part in parts.items()
                for region in part["coverage"]["skipped_regions"]
            ],
            "gaps": sorted({gap for part in parts.values() for gap in part["coverage"]["gaps"]}),
            "incomplete_dependencies": [],
            "complete": False,
        },
    }


def test_references_are_followed_into_other_parts():
    package = package_of(FOOTNOTE_REFERENCE)
    assert broken_references(package) == [(MAIN, "footnoteReference")]

    # The settings reach the footnotes by a path from the package root.
    relate(
        package,
        "settings",
        "/word/settings.xml",
        '<w:settings><w:footnotePr><w:footnote w:id="1"/></w:footnotePr></w:settings>',
    )
    notes = relate(
        package,
        "footnotes",
        "/word/footnotes.xml",
        '<w:footnotes><w:footnote w:id="1"><w:p/></w:footnote></w:footnotes>',
    ).xml
    assert broken_references(package) == []

    notes.set_attribute(element_at(notes, "w:footnote"), W, "id", "2")
    assert broken_references(package) == [(MAIN, "footnoteReference"), ("/word/settings.xml", "footnote")]


@pytest.mark.parametrize(("content", "content_type"), [(b"not XML", None), (b"", "text/plain")])
def test_a_reference_into_a_part_that_was_not_read_is_a_gap(content, content_type):
    package = package_of(FOOTNOTE_REFERENCE)
    relate(package, "footnotes", "/word/footnotes.xml", content, content_type)
    assert broken_references(package) == []
    assert "dependency:FootnotesPart" in package_report(package)["coverage"]["gaps"]


def test_references_are_checked_against_the_relationships_of_their_part():
    package = package_of(
        '<w:sectPr><w:headerReference w:type="default" r:id="rId1"/>'
        '<w:footerReference w:type="default" r:id="rId2"/></w:sectPr>'
    )
    relate(package, strict_type("header"), "/word/header.xml", "<w:hdr><w:p/></w:hdr>")
    package.add_relationship(MAIN, relationship_type("hyperlink"), "urn:link", "External")
    assert broken_references(package) == [(MAIN, "footerReference")]


@pytest.mark.parametrize("target", ["", "microsoft365", "Office2003"])
def test_an_unknown_target_is_refused(target):
    with refused(ValueError, "unknown validation target"):
        validate_package(Package.new(), target)


def test_a_related_part_without_a_content_type_is_refused():
    package = package_of(related=[relationship("rId1", "image", "a.emf")], extra={"word/a.emf": b""})
    with refused(ValueError, "No content type for OPC part /word/a.emf"):
        validate_package(package)


@corpus.each(corpus.packages())
def test_every_real_document_gets_a_report_and_stays_as_it_was(path):
    data = path.read_bytes()
    package = Package(data)
    text = validate_package(package)
    report = json.loads(text)
    assert text == json.dumps(report, ensure_ascii=False, separators=(",", ":"), sort_keys=True)
    assert package.main_part in report["scope"]["part_uris"]
    # All that is wrong with these packages: a preview of Word 2013 wrote some parts in a namespace of its own.
    found = {(issue["rule_id"], issue["actual"][0]) for issue in report["issues"] if issue["category"] == "package"}
    assert found <= {("part-root", "http://schemas.microsoft.com/office/word/2010/11/wordml")}
    assert package.bytes() == data
