"""Builders of WordprocessingML. Wherever they take content, a string that is not markup stands for a run of text."""

import re
from xml.sax.saxutils import escape, quoteattr

from support.markup import tree

from tavix._core import NativeStory

OBJECT = "\ufffc"
DRAWING = "<w:r><w:drawing/></w:r>"
TRACKED = 'w:id="900" w:author="Ann" w:date="2020-01-02T03:04:05Z"'


def inline(*content):
    return "".join(item if re.match(r"\s*<", item) else run(item) for item in content if item)


def run(text, properties=""):
    properties = properties and f"<w:rPr>{properties}</w:rPr>"
    return f'<w:r>{properties}<w:t xml:space="preserve">{escape(text)}</w:t></w:r>'


def one_run(*content):
    """`content` with its unformatted runs merged, as programs other than Word write fields."""
    return inline(*content).replace("</w:r><w:r>", "")


def paragraph(*content, properties="", attributes=""):
    properties = properties and f"<w:pPr>{properties}</w:pPr>"
    return f"<w:p {attributes}>{properties}{inline(*content)}</w:p>"


def tracked_mark(*kinds):
    """Paragraph properties whose mark is tracked as "ins" or "del"."""
    return "<w:rPr>" + "".join(f"<w:{kind} {TRACKED}/>" for kind in kinds) + "</w:rPr>"


def field_character(kind):
    return f'<w:r><w:fldChar w:fldCharType="{kind}"/></w:r>'


def instruction(text):
    return f'<w:r><w:instrText xml:space="preserve">{escape(text)}</w:instrText></w:r>'


def field_opening(code):
    return field_character("begin") + instruction(code) + field_character("separate")


def field(code, *result):
    return field_opening(code) + inline(*result) + field_character("end")


def simple_field(code, *result):
    return f"<w:fldSimple w:instr={quoteattr(code)}>{inline(*result)}</w:fldSimple>"


def inserted(*content):
    return f"<w:ins {TRACKED}>{inline(*content)}</w:ins>"


def deleted(*content):
    runs = re.sub(r"(</?w:)t\b", r"\1delText", inline(*content)).replace("w:instrText", "w:delInstrText")
    return f"<w:del {TRACKED}>{runs}</w:del>"


def hyperlink(*content):
    return f'<w:hyperlink w:anchor="target">{inline(*content)}</w:hyperlink>'


def bookmark(*content, id=1):
    return f'<w:bookmarkStart w:id="{id}" w:name="b{id}"/>{inline(*content)}<w:bookmarkEnd w:id="{id}"/>'


def blocks(*content):
    """Here a string that is not markup stands for a paragraph."""
    return "".join(item if re.match(r"\s*<", item) else paragraph(item) for item in content)


def table(*rows):
    """Each row is a list of cells, and each cell is what `blocks` takes."""
    cells = ("".join(f"<w:tc><w:tcPr/>{blocks(cell)}</w:tc>" for cell in row) for row in rows)
    return "<w:tbl><w:tblPr/><w:tblGrid/>" + "".join(f"<w:tr>{row}</w:tr>" for row in cells) + "</w:tbl>"


def story(*content, view="current"):
    """The story of a new document whose body holds those `blocks`."""
    xml = tree(f"<w:document><w:body>{blocks(*content)}<w:sectPr/></w:body></w:document>")
    return NativeStory(xml, xml.root, view)
