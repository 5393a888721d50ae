"""Reads WordprocessingML with lxml, as a second opinion on what an edit left in a tree."""

import collections

from lxml import etree
from support.markup import W, local_name, w
from support.word import OBJECT

Field = collections.namedtuple("Field", "code start end empty")

SHOWN = {"tab": "\t", "br": "\v", "drawing": OBJECT}
FIELD_SIGNS = {"begin": "{", "separate": "|", "end": "}"}
MARKER_SIGNS = {"bookmarkStart": "[", "bookmarkEnd": "]", "commentReference": "@", "footnoteReference": "^"}


def parsed(xml):
    return etree.fromstring(xml.bytes())


def paragraphs(xml):
    return list(parsed(xml).iter(w("p")))


def stray_code(data):
    """The field code in the XML `data` that stands outside every field, fields running on across paragraphs."""
    stray, depth = [], 0
    for element in etree.fromstring(data).iter(w("fldChar"), w("instrText"), w("delInstrText")):
        kind = element.get(w("fldCharType"))
        if local_name(element) != "fldChar":
            stray += [element.text or ""] * (depth == 0)
        elif kind == "begin":
            depth += 1
        elif kind == "end":
            depth = max(depth - 1, 0)
    return stray


def outline(xml, run_end=""):
    """One line for each paragraph, with `{code|result}` for a complex field, `(code|result)` for a simple one,
    `<+inserted+>`, `<-deleted->`, and MARKER_SIGNS."""

    def show(element):
        name, inner = local_name(element), "".join(map(show, element.iterchildren(etree.Element)))
        match name:
            case "t" | "delText" | "instrText" | "delInstrText":
                return element.text or ""
            case "fldChar":
                return FIELD_SIGNS[element.get(w("fldCharType"))]
            case "pPr" | "rPr":
                return ""
        around = {"r": ("", run_end), "ins": ("<+", "+>"), "del": ("<-", "->")}
        around["fldSimple"] = (f"({element.get(w('instr'))}|", ")")
        return (SHOWN | MARKER_SIGNS).get(name) or inner.join(around.get(name, ("", "")))

    return "\n".join(map(show, paragraphs(xml)))


class Content:
    """What the paragraphs of a tree show in the current view, every paragraph mark taken as present.

    `characters` pairs each character with the names of its run's properties. Asserts that fields are balanced.
    """

    def __init__(self, xml):
        self.characters, self.fields, self._open = [], [], []
        for paragraph in paragraphs(xml):
            self._read(paragraph)
            self.characters.append(("\n", ()))
        del self.characters[-1:]
        assert not self._open, "a field does not end"
        self.text = "".join(character for character, _ in self.characters)

    def _read(self, element):
        name, here = local_name(element), len(self.characters)
        kind = element.get(w("fldCharType"))
        if name in ("pPr", "del"):
            return
        if name == "fldSimple" or kind == "begin":
            self._open.append({"code": element.get(w("instr"), ""), "start": here, "separators": kind is None})
        elif name == "instrText":
            self._open[-1]["code"] += element.text
        elif kind == "separate":
            self._open[-1]["separators"] += 1
        elif name == "t" or name in SHOWN:
            properties = tuple(map(local_name, element.getparent().iterfind(f"{{{W}}}rPr/*")))
            self.characters += [(character, properties) for character in SHOWN.get(name) or element.text or ""]
        for child in element.iterchildren(etree.Element):
            self._read(child)
        if name == "fldSimple" or kind == "end":
            self._end_field(**self._open.pop())

    def _end_field(self, code, start, separators):
        assert separators == 1, f"the field {code} has {separators} separators"
        empty = start == len(self.characters)
        self.characters += [(OBJECT, ())] * empty
        self.fields.append(Field(code, start, len(self.characters), empty))
