"""Rewrites the content models on which libxml2 would backtrack for seconds, without changing what they accept.

libxml2 repeats a choice with a counter. If the choice can also match nothing, as in a body or a paragraph, then at each
misplaced child it tries ten million ways round that loop before it gives up. A sequence it repeats without a counter.
"""

from xml.dom import minidom

# The content of each named group, by namespace and name.
Groups = dict[tuple[str, str], minidom.Element]

PARTICLES = {"all", "any", "choice", "element", "group", "sequence"}


def simplify(roots: list[minidom.Element]) -> None:
    """Puts each such choice of these schemas into a sequence that does the repeating."""
    groups = {
        (root.getAttribute("targetNamespace"), group.getAttribute("name")): _particles(group)[0]
        for root in roots
        for group in _particles(root)
        if group.localName == "group"
    }
    for root in roots:
        for element in root.getElementsByTagNameNS(root.namespaceURI, "*"):
            if element.getAttribute("maxOccurs") == "unbounded":
                term = _term(element, groups)
                if term.localName == "choice" and _can_be_empty(term, groups):
                    _repeat_in_sequence(element)


def _particles(parent: minidom.Element) -> list[minidom.Element]:
    return [child for child in parent.childNodes if child.localName in PARTICLES]


def _term(particle: minidom.Element, groups: Groups) -> minidom.Element:
    """The particle, or the content of the group that it refers to. Prefixes are bound on the root."""
    if particle.localName != "group":
        return particle
    prefix, _, name = particle.getAttribute("ref").rpartition(":")
    root = particle.ownerDocument.documentElement
    return groups[root.getAttribute(f"xmlns:{prefix}" if prefix else "xmlns"), name]


def _can_be_empty(term: minidom.Element, groups: Groups) -> bool:
    """Whether one occurrence can match no children."""
    if term.localName in ("element", "any"):
        return False
    optional = (item.getAttribute("minOccurs") == "0" or _can_be_empty(_term(item, groups), groups) for item in _particles(term))
    return any(optional) if term.localName == "choice" else all(optional)


def _repeat_in_sequence(particle: minidom.Element) -> None:
    sequence = particle.ownerDocument.createElementNS(particle.namespaceURI, f"{particle.prefix}:sequence")
    for bound in ("minOccurs", "maxOccurs"):
        if particle.hasAttribute(bound):
            sequence.setAttribute(bound, particle.getAttribute(bound))
            particle.removeAttribute(bound)
    particle.parentNode.replaceChild(sequence, particle)
    sequence.appendChild(particle)
