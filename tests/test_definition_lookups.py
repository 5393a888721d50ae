"""A package that has been asked and edited many times answers as one freshly opened from its bytes.

Each step of a random sequence runs on a long-lived package and on a fresh copy of its bytes: what a step
returns, or how it fails, and the parts that it leaves must agree.
"""

import contextlib
import random

import pytest
from lxml import etree
from support.definitions import NUMBERING, STYLES, abstract_num, lvl, num, num_pr, numbering, style, styles, val
from support.importing import blocks_of, end, start
from support.markup import NAMESPACES, W, element_at
from support.packages import MAIN, package_of, unzipped
from support.word import paragraph

from tavix._core import (
    Level,
    NumberingInstance,
    Package,
    Style,
    import_content,
    numbering_add,
    numbering_get,
    numbering_items,
    style_add,
    style_find,
    style_get,
)

IDS = ["Normal", "Title", "Quote", "Note", "Extra", "Title_imported1"]
NAMES = ["Normal", "Title", "Quote", "Shared", "Extra"]
KINDS = [None, "paragraph", "character", "table"]
DECLARED = "".join(f' xmlns:{prefix}="{uri}"' for prefix, uri in NAMESPACES.items())


def outcome(call):
    """What a call gives, or how it fails, with each handle read as plain values."""
    try:
        result = call()
    except Exception as error:  # noqa: BLE001 - the failure is the outcome
        return type(error).__name__, str(error)
    return described(result)


def described(result):
    if isinstance(result, list):
        return [described(item) for item in result]
    if isinstance(result, Style):
        return "style", result.id, outcome(lambda: result.name), result.kind, element(result.xml, result.node_id)
    if isinstance(result, NumberingInstance):
        definition = outcome(lambda: element(result.xml, result.definition))
        return "list", outcome(lambda: result.id), element(result.xml, result.node_id), definition
    return result


def element(xml, id):
    """The markup of an element, with only the namespace declarations that it uses."""
    return etree.tostring(etree.fromstring(xml.subtree_bytes(id)), method="c14n", exclusive=True)


def canonical(package):
    """Each XML part and relationship part, as lxml writes it canonically."""
    parts = {}
    for name, content in unzipped(package.bytes()).items():
        if name.endswith((".xml", ".rels")):
            parts[name] = etree.tostring(etree.fromstring(content), method="c14n")
    return parts


def twice(package, step):
    """Runs `step(package)` on the package and on a fresh copy of its bytes, and checks that they agree."""
    fresh = Package(package.bytes())
    assert outcome(lambda: step(package)) == outcome(lambda: step(fresh))
    assert canonical(package) == canonical(fresh)


def defined():
    """Styles and lists with what a lookup must refuse as well as find: names and ids that repeat, ids with white
    space around them, and a style without a type."""
    return package_of(
        "<w:p/>",
        styles=styles(
            style("Normal"),
            style("Title", val("basedOn", "Normal")),
            style("Quote", name="Shared", kind="character"),
            style("Note", name="Shared", kind=None),
            style("Dup", name="Twice"),
            style("Dup", name="Twice", kind="table"),
        ),
        numbering=numbering(
            abstract_num(0, lvl(0) + lvl(1)),
            abstract_num(2),
            num(1),
            num(3, 2),
            '<w:num w:numId=" 5 "><w:abstractNumId w:val="0"/></w:num>',
        ),
    )


def edit_styles(rng, package):
    """Changes the styles part as a caller may, through its tree."""
    xml = package.xml(STYLES)
    found = [id for id in xml.element_children(xml.root) if xml.qname(id) == (W, "style")]
    if not found:
        return
    target = rng.choice(found)
    match rng.randrange(9):
        case 0:
            xml.delete(target)
        case 1:
            xml.set_attribute(target, W, "styleId", rng.choice(IDS), "w")
        case 2:
            name = next((id for id in xml.element_children(target) if xml.qname(id) == (W, "name")), None)
            if name is not None:
                xml.set_attribute(name, W, "val", rng.choice(NAMES), "w")
        case 3:
            xml.insert_xml(target, 0, f'<w:name{DECLARED} w:val="{rng.choice(NAMES)}"/>'.encode())
        case 4:
            xml.move_node(target, rng.choice(found), 0)
        case 5:
            inner = [id for id in xml.element_ids() if xml.qname(id) == (W, "style") and xml.parent(id) != xml.root]
            if inner:
                xml.move_node(rng.choice(inner), xml.root, xml.child_count(xml.root))
        case 6:
            xml.rename(target, W, rng.choice(["style", "latentStyle"]), "w")
        case 7:
            # A new document element, whose nodes all have new ids.
            xml.replace_node(xml.root, xml.subtree_bytes(xml.root))
        case 8:
            xml.set_attribute(target, W, "type", rng.choice(KINDS[1:]), "w")


def edit_numbering(rng, package):
    """Changes the numbering part as a caller may, through its tree."""
    xml = package.xml(NUMBERING)
    lists = [id for id in xml.element_children(xml.root) if xml.qname(id)[1] in ("num", "abstractNum")]
    if not lists:
        return
    target = rng.choice(lists)
    attribute = "numId" if xml.qname(target)[1] == "num" else "abstractNumId"
    match rng.randrange(7):
        case 0:
            xml.delete(target)
        case 1:
            xml.set_attribute(target, W, attribute, rng.choice(["1", "2", " 4 ", "+6", "x", ""]), "w")
        case 2:
            xml.remove_attribute(target, W, attribute)
        case 3:
            xml.set_attribute(target, W, "durableId", rng.choice(["1", "3", "y"]), "w")
        case 4:
            xml.move_node(target, rng.choice(lists), 0)
        case 5:
            # Enough edits that the tree's journal starts afresh before the next look-up.
            for _ in range(3 * len(xml.element_ids())):
                xml.set_attribute(target, W, "tentative", "1", "w")
        case 6:
            xml.replace_node(xml.root, xml.subtree_bytes(xml.root))


def look_up(rng):
    match rng.randrange(4):
        case 0:
            style_id = rng.choice(IDS + ["Dup"])
            return lambda package: style_get(package, style_id)
        case 1:
            name, kind = rng.choice(NAMES + ["Twice"]), rng.choice(KINDS)
            return lambda package: style_find(package, name, kind)
        case 2:
            ident = rng.randrange(8)
            return lambda package: numbering_get(package, ident)
        case 3:
            return numbering_items


def change(rng):
    match rng.randrange(3):
        case 0:
            style_id, name, kind = rng.choice(IDS), rng.choice(NAMES + [None]), rng.choice(KINDS[1:])
            base = rng.choice([None, *IDS])
            return lambda package: style_add(package, style_id, name, kind, base, [], [])
        case 1:
            levels = [Level()] * rng.randrange(1, 3)
            return lambda package: numbering_add(package, levels)
        case 2:
            position, start, level = rng.randrange(6), rng.randrange(3), rng.randrange(3)

            def restart(package):
                instances = numbering_items(package)
                return instances[position % len(instances)].restart(start, level) if instances else None

            return restart


@pytest.mark.parametrize("seed", range(16))
def test_styles_and_lists_answer_as_when_freshly_opened(seed):
    rng = random.Random(seed)
    package = defined()
    for _ in range(60):
        match rng.randrange(4):
            case 0:
                twice(package, look_up(rng))
            case 1:
                twice(package, change(rng))
            case 2:
                with contextlib.suppress(ValueError):  # Such as a move into itself.
                    edit_styles(rng, package)
            case 3:
                with contextlib.suppress(ValueError):
                    edit_numbering(rng, package)


def clause_library():
    """Clauses that bring styles, a list, bookmarks, paragraph ids and a link to their own bookmark."""

    def clause(i):
        link = f'<w:hyperlink w:anchor="Clause_{i}"><w:r><w:t>see</w:t></w:r></w:hyperlink>'
        heading = paragraph(
            start(i, f"Clause_{i}"),
            f"Clause {i}",
            end(i),
            link,
            properties=val("pStyle", "Heading") + num_pr(1),
            attributes=f'w14:paraId="{i + 1:08X}"',
        )
        return heading + paragraph("Text", properties=val("pStyle", "Body"))

    source = package_of(
        "".join(map(clause, range(4))),
        styles=styles(style("Heading", val("next", "Body")), style("Body", name="Body text")),
        numbering=numbering(abstract_num(0, lvl(0, val("nsid", "0000000A") + val("start", 1))), num(1)),
    )
    blocks = blocks_of(source)
    return source, [blocks[2 * i : 2 * i + 2] for i in range(4)]


def edit_destination(rng, package):
    """Takes away or changes what the imports brought, as a caller may."""
    main = package.xml(MAIN)
    xml = rng.choice([main, package.xml(STYLES), package.xml(NUMBERING)] if len(package.part_names()) > 4 else [main])
    candidates = [id for id in xml.element_ids() if xml.qname(id)[1] in ("p", "style", "num", "abstractNum", "bookmarkStart")]
    if not candidates:
        return
    target = rng.choice(candidates)
    match rng.randrange(3):
        case 0:
            xml.delete(target)
        case 1:
            local = {"p": (W, "rsid"), "bookmarkStart": (W, "name")}.get(xml.qname(target)[1], (W, "styleId"))
            xml.set_attribute(target, *local, rng.choice(["Clause_1", "Heading", "Body_imported1"]), "w")
        case 2:
            paragraphs = [id for id in main.element_ids() if main.qname(id) == (W, "p")]
            if paragraphs:
                value = rng.choice(["00000003", "0000000B"])
                main.set_attribute(rng.choice(paragraphs), NAMESPACES["w14"], "paraId", value, "w14")


@pytest.mark.parametrize("seed", range(12))
def test_imports_into_a_growing_document_agree_with_imports_into_its_bytes(seed):
    rng = random.Random(seed)
    source, clauses = clause_library()
    destination = package_of("<w:sectPr/>")
    for _ in range(30):
        if rng.randrange(4) == 0:
            with contextlib.suppress(ValueError):
                edit_destination(rng, destination)
            continue
        blocks = rng.choice(clauses)

        def run(package):
            main = package.xml(MAIN)
            body = element_at(main, "w:body")
            index = rng.choice([None, 0]) if seed % 2 else None
            return len(import_content(source, blocks, package, main, body, index))

        state = rng.getstate()
        fresh = Package(destination.bytes())
        first = outcome(lambda: run(destination))
        rng.setstate(state)
        assert first == outcome(lambda: run(fresh))
        assert canonical(destination) == canonical(fresh)
