"""Removes the loops within loops on which libxml2 would backtrack for seconds at each misplaced child.

The groups that make up a body, a table or a paragraph are choices whose alternatives repeat, although every use of the
group repeats too. Before it rejects a child, libxml2 tries each way to share the earlier ones out among those loops.

Without the inner loops the schemas accept the same documents, and libxml2 reports the same errors in the same words.
The one exception is a child after a closing `w:sectPr` or `m:ctrlPr`, where the words depended on the point at which
libxml2 gave up. Other rewrites, such as repeating a sequence in place of the choice, change what nearly every message
expects.
"""

from collections import defaultdict
from xml.dom import minidom

# The references to each named group, by its namespace and name.
Uses = dict[tuple[str, str], list[minidom.Element]]

PARTICLES = {"all", "any", "choice", "element", "group", "sequence"}


def simplify(roots: list[minidom.Element]) -> None:
    """Lets a particle occur at most once wherever a loop around it does the repeating."""
    elements = [each for root in roots for each in root.getElementsByTagNameNS(root.namespaceURI, "*")]
    uses: Uses = defaultdict(list)
    for each in elements:
        if each.localName == "group" and each.hasAttribute("ref"):
            uses[_referred(each)].append(each)
    redundant = [each for each in elements if _is_loop(each) and _is_repeated_from_outside(each, uses)]
    for particle in redundant:
        particle.removeAttribute("maxOccurs")


def _particles(parent: minidom.Element) -> list[minidom.Element]:
    return [child for child in parent.childNodes if child.localName in PARTICLES]


def _referred(reference: minidom.Element) -> tuple[str, str]:
    """Prefixes are bound on the root."""
    prefix, _, name = reference.getAttribute("ref").rpartition(":")
    return reference.ownerDocument.documentElement.getAttribute(f"xmlns:{prefix}" if prefix else "xmlns"), name


def _is_loop(particle: minidom.Element) -> bool:
    return particle.getAttribute("maxOccurs") == "unbounded" and particle.getAttribute("minOccurs") in ("", "0", "1")


def _is_repeated_from_outside(particle: minidom.Element, uses: Uses) -> bool:
    """Whether the particle, wherever it is used, can by itself be one whole round of a loop around it."""
    parent = particle.parentNode
    if parent.localName == "group":
        outer = uses[parent.parentNode.getAttribute("targetNamespace"), parent.getAttribute("name")]
    elif parent.localName == "choice" or (parent.localName == "sequence" and len(_particles(parent)) == 1):
        outer = [parent]
    else:
        return False
    return bool(outer) and all(_is_loop(each) or _is_repeated_from_outside(each, uses) for each in outer)
