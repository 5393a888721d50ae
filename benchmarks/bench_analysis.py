import pathlib

from harness import scaling, versus
from lxml import etree
from support import corpus
from support.analysis import document
from support.markup import W

import tavix
from tavix._core import Xml, analyze

BUILT_XSD = pathlib.Path(tavix.__file__).parents[1] / "data" / "xsd"
PARAGRAPH = "<w:p><w:pPr><w:jc w:val='both'/></w:pPr><w:r><w:t>Text</w:t></w:r></w:p>"


def same_schemas():
    """The XSD files that the build under test embeds, compiled by lxml."""
    imports = "".join(
        f"<import namespace='{etree.parse(file).getroot().get('targetNamespace')}' "
        f"schemaLocation='{file.resolve().as_uri()}'/>"
        for file in sorted(BUILT_XSD.iterdir())
    )
    return etree.XMLSchema(etree.fromstring(f"<schema xmlns='http://www.w3.org/2001/XMLSchema'>{imports}</schema>"))


def analysing(count, ending=""):
    xml = Xml(document(PARAGRAPH * count + ending, f"xmlns:w='{W}'").encode())
    return lambda: analyze(xml)


def rows():
    data = corpus.xml_parts(corpus.LARGEST)["word/document.xml"]
    xml, schemas = Xml(data), same_schemas()
    peer = "lxml: parse and validate"
    yield versus(
        "Analyse the largest main part",
        lambda: analyze(xml),
        peer,
        lambda: schemas.validate(etree.fromstring(data)),
        2.5,
    )
    misplaced = analysing(1000, "<w:p><w:r/><w:pPr/></w:p><w:r/>")
    yield versus(
        "Analyse 1,000 paragraphs and two misplaced children", misplaced, "without those", analysing(1000), None
    )
    yield scaling("Analyse 100,000 paragraphs", analysing, 100_000, rounds=3)
