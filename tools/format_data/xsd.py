"""Repairs the published XSD files, which do not compile together as they are."""

from pathlib import Path
from xml.dom import minidom

from . import loops

XSD = "http://www.w3.org/2001/XMLSchema"
WORDPROCESSING = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
SHARED_TYPES = "http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes"

# The extension schemas were written against an edition that had these in the WordprocessingML namespace.
MOVED_TO_SHARED_TYPES = {"ST_OnOff", "ST_String"}
SHARED_TYPES_PREFIX = "s"
REFERRING_ATTRIBUTES = ("type", "base", "ref", "itemType")


def generate(files: dict[str, Path]) -> dict[str, str]:
    """The repaired text of each file, by its name and in order of name."""
    schemas = {name: minidom.parseString(file.read_bytes()) for name, file in sorted(files.items())}
    locations = {_target(schema.documentElement): name for name, schema in schemas.items()}
    for schema in schemas.values():
        _follow_moved_types(schema.documentElement)
        _rewrite_imports(schema.documentElement, locations)
    loops.simplify([schema.documentElement for schema in schemas.values()])
    return {name: schema.toxml() + "\n" for name, schema in schemas.items()}


def _target(root: minidom.Element) -> str:
    return root.getAttribute("targetNamespace")


def _references(root: minidom.Element) -> list[tuple[minidom.Attr, str, str]]:
    """Each prefixed reference to a declaration, with its namespace and local name. Prefixes are bound on the root."""
    found = []
    for element in root.getElementsByTagNameNS(XSD, "*"):
        for attribute in map(element.getAttributeNode, REFERRING_ATTRIBUTES):
            if attribute is not None and ":" in attribute.value:
                prefix, local = attribute.value.split(":")
                found.append((attribute, root.getAttribute(f"xmlns:{prefix}"), local))
    return found


def _follow_moved_types(root: minidom.Element) -> None:
    for attribute, namespace, local in _references(root):
        if namespace == WORDPROCESSING and local in MOVED_TO_SHARED_TYPES:
            root.setAttribute(f"xmlns:{SHARED_TYPES_PREFIX}", SHARED_TYPES)
            attribute.value = f"{SHARED_TYPES_PREFIX}:{local}"


def _rewrite_imports(root: minidom.Element, locations: dict[str, str]) -> None:
    """Leaves one import, of the bundled file, for each namespace that the schema imports or refers to."""
    imports = root.getElementsByTagNameNS(XSD, "import")
    imported = [each.getAttribute("namespace") for each in imports]
    referred = [namespace for _, namespace, _ in _references(root) if namespace in locations]
    for each in imports:
        root.removeChild(each)
    body = root.firstChild
    for namespace in dict.fromkeys(imported + referred):
        if namespace != _target(root):
            element = root.ownerDocument.createElementNS(XSD, f"{root.prefix}:import")
            element.setAttribute("namespace", namespace)
            element.setAttribute("schemaLocation", locations[namespace])
            root.insertBefore(element, body)
