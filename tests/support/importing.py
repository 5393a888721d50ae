"""Content to import, and a way to import it."""

from support.definitions import style, styles, val
from support.markup import PREFIXES, W, element_at
from support.packages import MAIN

from tavix._core import import_content


def picture(relationship, id=1):
    """A run with the least of a drawing: its two ids and the reference to its image."""
    declarations = " ".join(f'xmlns:{prefix}="{PREFIXES[prefix]}"' for prefix in ("wp", "pic"))
    content = f'<wp:docPr id="{id}"/><pic:cNvPr id="{id}"/><a:blip r:embed="{relationship}"/>'
    return f"<w:r><w:drawing {declarations}>{content}</w:drawing></w:r>"


def start(id, name):
    return f'<w:bookmarkStart w:id="{id}" w:name="{name}"/>'


def end(id):
    return f'<w:bookmarkEnd w:id="{id}"/>'


def styled(id):
    return f"<w:p><w:pPr>{val('pStyle', id)}</w:pPr></w:p>"


def style_chain(length):
    """A styles part in which "S0" is based on "S1", that on "S2", and so on."""
    return styles(*(style(f"S{i}", val("basedOn", f"S{i + 1}")) for i in range(length - 1)), style(f"S{length - 1}"))


def blocks_of(package, part=MAIN):
    """The paragraphs and tables of a body or header, as `import_content` takes them."""
    xml = package.xml(part)
    children = xml.element_children(element_at(xml, "w:body") if part == MAIN else xml.root)
    return [(xml, child) for child in children if xml.qname(child) in ((W, "p"), (W, "tbl"))]


def import_into(destination, source, blocks=None, container="w:body", part=MAIN, index=None):
    """Imports `blocks`, by default those of the source's body, into the first element named `container`."""
    xml = destination.xml(part)
    blocks = blocks_of(source) if blocks is None else blocks
    return import_content(source, blocks, destination, xml, element_at(xml, container), index)
