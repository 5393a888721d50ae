import pathlib

from harness import Row, peak_memory, scaling, versus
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


def peak_of_analysis(data):
    """The memory that analysing the tree of `data` adds, and that lxml adds parsing and validating it."""
    ours = peak_memory(
        f"""
from tavix._core import Xml, analyze
analyze(Xml(b"<w:document xmlns:w='{W}'/>"))  # Compiles this thread's schemas.
xml = Xml(data)""",
        "report = analyze(xml)",
        data,
    )
    theirs = peak_memory(
        f"""
import pathlib, sys
sys.path[:0] = {[str(pathlib.Path(__file__).parent)]!r}
from bench_analysis import same_schemas
from lxml import etree
schemas = same_schemas()""",
        "valid = schemas.validate(etree.fromstring(data))",
        data,
    )
    return ours, theirs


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
        1.3,
    )
    yield Row("Memory added by analysing it", "lxml: parse and validate", *peak_of_analysis(data), 1.0, "MiB")
    misplaced = analysing(1000, "<w:p><w:r/><w:pPr/></w:p><w:r/>")
    yield versus(
        "Analyse 1,000 paragraphs and two misplaced children", misplaced, "without those", analysing(1000), None
    )
    yield scaling("Analyse 100,000 paragraphs", analysing, 100_000, rounds=3)
