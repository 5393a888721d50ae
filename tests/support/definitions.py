"""Builders of styles and numbering, and a reader of what a package has saved."""

import re

from lxml import etree
from support.markup import select
from support.packages import MAIN, unzipped

STYLES = "/word/styles.xml"
NUMBERING = "/word/numbering.xml"


def val(name, value):
    return f'<w:{name} w:val="{value}"/>'


def style(id, content="", name=None, kind="paragraph", attributes=""):
    kind = f'w:type="{kind}"' if kind else ""
    return f'<w:style {kind} w:styleId="{id}" {attributes}>{val("name", name or id)}{content}</w:style>'


def styles(*content):
    return f"<w:styles>{''.join(content)}</w:styles>"


def lvl(index, content=val("start", 1)):
    return f'<w:lvl w:ilvl="{index}">{content}</w:lvl>'


def abstract_num(id, content=lvl(0)):
    return f'<w:abstractNum w:abstractNumId="{id}">{content}</w:abstractNum>'


def num(id, abstract=0, content="", attributes=""):
    return f'<w:num w:numId="{id}"{attributes}>{val("abstractNumId", abstract)}{content}</w:num>'


def numbering(*content):
    return f"<w:numbering>{''.join(content)}</w:numbering>"


def num_pr(id, level=0):
    return f"<w:numPr>{val('ilvl', level)}{val('numId', id)}</w:numPr>"


def saved(package, path, part=MAIN):
    """What an XPath finds in a part of the saved package, read without tavix."""
    return select(etree.fromstring(unzipped(package.bytes())[part[1:]]), path)


def bare(xml, id):
    """The markup of an element without its namespace declarations."""
    return re.sub(r' xmlns(:\w+)?="[^"]*"', "", xml.subtree_bytes(id).decode())
