"""What a reader sees in a document, read without tavix, and the law that a comparison must keep."""

import collections

from lxml import etree
from support import word
from support.markup import clark, local_name, w
from support.packages import MAIN, main_story, unzipped
from support.tracked import blocks

from tavix._core import Package, compare, revisions_apply

REFERENCES = ("footnoteReference", "endnoteReference", "commentRangeStart", "commentRangeEnd", "commentReference")
_INVISIBLE = {"pPr", "rPr", "proofErr", "bookmarkStart", "bookmarkEnd", "lastRenderedPageBreak", *REFERENCES}


def table(*cells):
    """A table of one row, in the notation of `blocks`, as are its cells."""
    return f"«{word.table(map(blocks, cells))}»"


def form_field(data, result=""):
    """A field whose begin character holds `data`, in the notation of `blocks`."""
    begin = f'<w:r><w:fldChar w:fldCharType="begin"><w:ffData>{data}</w:ffData></w:fldChar></w:r>'
    return f"«{begin}<w:r><w:instrText>FORM</w:instrText></w:r>»|{result}}}"


def _markup(element):
    attributes = sorted(item for item in element.attrib.items() if "rsid" not in item[0])
    return element.tag, attributes, [_markup(child) for child in element.findall("*")]


def _properties(element, name):
    return [_markup(child) for child in element.findall(f"{w(name)}/*") if child.tag != w("rPr")]


class Reading:
    """A saved document. A link reads as the field that means the same, and run boundaries do not show."""

    def __init__(self, data):
        entries = unzipped(data)
        related = etree.fromstring(entries.get("word/_rels/document.xml.rels", b"<none/>"))
        self._targets = {record.get("Id"): record.get("Target") for record in related}
        self.root = etree.fromstring(entries[MAIN[1:]])

    def paragraphs(self):
        """For each: the cells around it, its properties, and its characters and field marks with their formatting."""
        cells = {cell: number for number, cell in enumerate(self.root.iter(w("tc")))}
        return [
            ([cells[cell] for cell in p.iterancestors(w("tc"))], _properties(p, "pPr"), list(self._content(p, [])))
            for p in self.root.iter(w("p"))
        ]

    def references(self):
        return collections.Counter(
            (element.tag, element.get(w("id"))) for element in self.root.iter(*map(w, REFERENCES))
        )

    def _link_code(self, link):
        target = self._targets.get(link.get(clark("r:id")))
        arguments = [("", target), ("\\l ", link.get(w("anchor"))), ("\\o ", link.get(w("tooltip")))]
        return " HYPERLINK " + "".join(f'{switch}"{value}" ' for switch, value in arguments if value is not None)

    def _content(self, parent, formatting):
        for element in parent.findall("*"):
            name = local_name(element)
            if name == "r":
                yield from self._content(element, _properties(element, "rPr"))
            elif name == "t":
                yield from ((character, formatting) for character in element.text or "")
            elif name == "instrText":
                yield from element.text
            elif name == "fldChar":
                yield element.get(w("fldCharType"))
            elif name in ("hyperlink", "fldSimple"):
                code = element.get(w("instr")) or self._link_code(element)
                yield from ("begin", *code, "separate", *self._content(element, []), "end")
            elif name not in _INVISIBLE:
                yield _markup(element), formatting


def resolved(data, accept):
    """The reading of a saved document once all its changes are accepted or rejected."""
    package = Package(data)
    try:
        revisions_apply(main_story(package), accept)
    except NotImplementedError as refusal:  # Not to be taken for a refusal to compare.
        raise AssertionError("The changes cannot be resolved") from refusal
    return Reading(package.bytes())


def lawful_redline(original, revised):
    """Compares two archives, checks the law on the saved result, and returns that as a package."""
    old, new = Package(original), Package(revised)
    result = compare(old, new, "Reviewer", "2026-01-02T03:04:05Z")
    assert (old.bytes(), new.bytes()) == (original, revised)

    saved = result.bytes()
    before, after, rejected, accepted = (
        Reading(original),
        Reading(revised),
        resolved(saved, False),
        resolved(saved, True),
    )
    assert rejected.paragraphs() == before.paragraphs()
    assert accepted.paragraphs() == after.paragraphs()
    assert rejected.references() == before.references()
    shared = before.references() & after.references()
    assert {reference: accepted.references()[reference] for reference in shared} == shared

    numbered = Reading(saved).root.iter(*map(w, ("ins", "del", "rPrChange", "pPrChange", "bookmarkStart")))
    ids = [element.get(w("id")) for element in numbered]
    assert len(ids) == len(set(ids))
    return result
