"""Writes a small contract, revises a copy of it, and compares the two into a redline."""

import json
import pathlib
import sys
from xml.sax.saxutils import escape

from tavix import _core as tavix

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
A5_LANDSCAPE = '<w:pgSz w:w="11906" w:h="8391" w:orient="landscape"/>'
RULES = '<w:top w:val="single"/><w:bottom w:val="single"/><w:insideH w:val="single"/>'

CLAUSES = [
    "Acme Ltd shall build the website of Birch & Co.",
    "Either party may end this agreement by written notice.",
    "The law of England and Wales governs this agreement.",
]
PAYMENT = "Each fee is payable within thirty days, by cheque or transfer."
FEES = [["Milestone", "Due", "Fee"], ["Design", "1 March", "£4,000"], ["Launch", "1 June", "£9,000"]]
AMENDMENTS = {"website": "website and shop", "thirty": "fourteen", "cheque or ": "", "£9,000": "£9,500"}


def element(name: str, content: str = "", **attributes: object) -> bytes:
    """The XML of one WordprocessingML element."""
    written = "".join(f' w:{key}="{value}"' for key, value in attributes.items())
    return f'<w:{name} xmlns:w="{W}"{written}>{content}</w:{name}>'.encode()


def paragraph(text: str) -> bytes:
    return element("p", f"<w:r><w:t>{escape(text)}</w:t></w:r>")


def body_of(package: tavix.Package) -> tavix.NativeStory:
    xml = package.xml(package.main_part)
    body = tavix.child_of_type(xml, xml.root, "w:CT_Body/w:body")
    if body is None:
        raise ValueError("The document has no body")
    return tavix.NativeStory(xml, body)


def find(story: tavix.NativeStory, text: str) -> tavix.NativeRange:
    """The first occurrence of `text`, which the story must hold."""
    found = story.find(text)
    if found is None:
        raise LookupError(f"{text!r} is not in the story")
    return found


def write_contract() -> tavix.Package:
    package = tavix.Package.new()
    story = body_of(package)
    xml, body = story.xml, story.element_id

    spacing = element("spacing", before=240, after=120)
    large_and_bold = [element("b"), element("sz", val=32)]
    heading = tavix.style_add(package, "Heading1", "heading 1", "paragraph", None, [spacing], large_and_bold)
    prose = tavix.style_add(package, "BodyText", "Body Text", "paragraph", None, [spacing], [])
    clauses = tavix.numbering_add(package, [tavix.Level(indent=360)])

    heading.apply(xml, xml.attach_xml(body, paragraph("Services agreement")))
    for clause in CLAUSES:
        clauses.apply(xml, xml.attach_xml(body, paragraph(clause)))
    heading.apply(xml, xml.attach_xml(body, paragraph("Fees")))
    prose.apply(xml, xml.attach_xml(body, paragraph(PAYMENT)))
    table = tavix.Table.add(xml, body, FEES, widths=[3000, 3000, 3000])
    xml.attach_xml(xml.element_children(table.node_id)[0], element("tblBorders", RULES))
    xml.attach_xml(body, element("p"))
    xml.attach_xml(body, element("sectPr", A5_LANDSCAPE))

    tavix.NativeFootnotes(package).add(find(story, "Each fee"), [paragraph("Value added tax is charged on top.")])
    tavix.NativeComments(package).add(
        find(story, "England and Wales"), "Birch & Co. may ask for Scots law.", "Ann Archer"
    )
    return package


def revise(original: tavix.Package) -> tavix.Package:
    revised = tavix.Package(original.bytes())
    story = body_of(revised)
    for old, new in AMENDMENTS.items():
        find(story, old).replace(new)
    return revised


def main(folder: str = "build/demo") -> None:
    original = write_contract()
    print(f"Wrote a contract of {len(CLAUSES)} clauses, with a table, a footnote and a comment.")

    revised = revise(original)
    redline = tavix.compare(original, revised, author="Bob Baker")
    print(f"Made {len(AMENDMENTS)} amendments to a copy. Comparing the two gives these tracked changes:")
    story = body_of(redline)
    for revision in tavix.revision_ids(story):
        _, kind = story.xml.qname(revision)
        text, _ = tavix.revision_info(story.xml, revision)
        print(f"  {kind} {text!r}")

    if issues := json.loads(tavix.validate_package(redline))["issues"]:
        sys.exit(f"The redline is not valid: {issues}")
    print("The redline is valid.")

    pathlib.Path(folder).mkdir(parents=True, exist_ok=True)
    for name, package in {"original": original, "revised": revised, "redline": redline}.items():
        path = f"{folder}/{name}.docx"
        package.save(path)
        print(f"Saved {path}")


if __name__ == "__main__":
    main(*sys.argv[1:])
