"""Small XML documents, written with the customary prefixes and without their declarations."""

import json
import re

from lxml import etree

from tavix._core import Xml

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"

NAMESPACES = {
    "a": "http://schemas.openxmlformats.org/drawingml/2006/main",
    "mc": "http://schemas.openxmlformats.org/markup-compatibility/2006",
    "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "v": "urn:schemas-microsoft-com:vml",
    "w": W,
    "w14": "http://schemas.microsoft.com/office/word/2010/wordml",
}
# With those that `markup` leaves undeclared.
PREFIXES = NAMESPACES | {
    "pic": "http://schemas.openxmlformats.org/drawingml/2006/picture",
    "w15": "http://schemas.microsoft.com/office/word/2012/wordml",
    "w16cex": "http://schemas.microsoft.com/office/word/2018/wordml/cex",
    "w16cid": "http://schemas.microsoft.com/office/word/2016/wordml/cid",
    "wp": "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
}


def clark(qname):
    """A prefixed name as lxml and reports write it."""
    prefix, local = qname.split(":")
    return f"{{{PREFIXES[prefix]}}}{local}"


def w(local):
    return clark(f"w:{local}")


def local_name(element):
    return etree.QName(element).localname


def select(element, path):
    return element.xpath(path, namespaces=PREFIXES)


def markup(text):
    """`text` as a document whose first element declares the prefixes of NAMESPACES."""
    declarations = "".join(f' xmlns:{prefix}="{uri}"' for prefix, uri in NAMESPACES.items())
    return re.sub(r"<[\w:]+", lambda tag: tag[0] + declarations, text, count=1).encode()


def tree(text):
    return Xml(markup(text))


def element_at(xml, qname):
    """The first element of that name."""
    prefix, local = qname.split(":")
    return next(node for node in xml.element_ids() if xml.qname(node) == (NAMESPACES[prefix], local))


def names_under(xml, parent):
    """The local name of each child that is an element, and the kind of each other."""
    children = (json.loads(xml.node(child)) for child in xml.children(parent))
    return [child["qname"][1] if child["kind"] == "element" else child["kind"] for child in children]
