import concurrent.futures
import io
import re
import threading

import docx
import pytest
from lxml import etree
from support import corpus, refused
from support.definitions import (
    NUMBERING,
    STYLES,
    abstract_num,
    bare,
    lvl,
    num,
    num_pr,
    numbering,
    saved,
    style,
    styles,
    val,
)
from support.images import png
from support.importing import blocks_of, end, import_into, picture, start, style_chain, styled
from support.markup import PREFIXES, W, element_at, markup, names_under, tree
from support.packages import MAIN, package_of, relationship, relationship_type, relationships, signed_package, unzipped
from support.validation import package_issues
from support.word import deleted, field, paragraph, table

from tavix._core import Level, Package, import_content, numbering_add, style_add

HEADER = "/word/header.xml"
INCOMPLETE = "Import must include complete, unique bookmark ranges"
CELL_END = "A table cell must end in a paragraph; insert before its final paragraph"


def listed(id):
    return paragraph(properties=num_pr(id))


def link(attributes):
    return f"<w:hyperlink {attributes}/>"


def related(package, part=MAIN):
    """The relationships of a part that the import can make, as (id, target, mode)."""
    types = relationship_type("image"), relationship_type("hyperlink")
    return [
        (each["id"], each["target"], each["target_mode"])
        for each in package.relationships(part)
        if each["type"] in types
    ]


def add_picture(package, image):
    """Puts a picture into a new first paragraph."""
    main = package.xml(MAIN)
    [added] = main.insert_xml(element_at(main, "w:body"), 0, b"<w:p><w:r/></w:p>")
    drawing = package.part(MAIN).add_image(image)
    drawing.copy_to(drawing.root, main, main.children(added)[0], 0)
    return main, added


def illustrated_document(shade):
    """A valid document with one of everything that the import carries, under the same names and ids each time."""
    package = Package.new()
    main, item = add_picture(package, png(grey=shade))
    web = package.add_relationship(MAIN, relationship_type("hyperlink"), f"https://example.com/{shade}", "External")
    links = f'<w:hyperlink xmlns:r="{PREFIXES["r"]}" r:id="{web}"/>' + link('w:anchor="here"')
    main.insert_xml(item, 1, (start(1, "here") + links + end(1)).encode())
    style_add(package, "Base", None, "paragraph", None, [], [markup(val("sz", shade))])
    style_add(package, "Item", "List item", "paragraph", "Base", [], []).apply(main, item)
    numbering_add(package, [Level(start=shade)]).apply(main, item)
    return package


def test_everything_arrives_in_a_destination_where_all_names_clash():
    source, destination = illustrated_document(20), illustrated_document(40)
    before = source.bytes()
    import_into(destination, source)
    assert source.bytes() == before
    assert package_issues(destination) == []

    theirs = docx.Document(io.BytesIO(destination.bytes()))
    lists = theirs.part.numbering_part.element
    for item, shade, suffix in zip(theirs.paragraphs, (40, 20), ("", "_imported1"), strict=True):
        find = item._p.xpath
        assert (item.style.name, item.style.base_style.font.size.pt) == ("List item" + suffix, shade / 2)
        definition = lists.num_having_numId(item._p.pPr.numPr.numId.val).abstractNumId.val
        assert lists.xpath(f"w:abstractNum[@w:abstractNumId={definition}]//w:start/@w:val") == [str(shade)]
        assert theirs.part.related_parts[find(".//@r:embed")[0]].blob == png(grey=shade)
        assert theirs.part.rels[find(".//@r:id")[0]].target_ref == f"https://example.com/{shade}"
        assert find(".//@w:anchor") == find("w:bookmarkStart/@w:name") == ["here" + suffix]


def test_definitions_arrive_once_and_depth_first():
    source = package_of(
        styled("A") + listed(7) + listed(0) + styled("Last") + styled("A"),
        styles=styles(
            style("Unused"),
            style("Last"),
            style("Level"),
            style("C", val("link", "A")),
            style("B", f"<w:pPr>{num_pr(8)}</w:pPr>", name="Taken"),
            style("A", val("basedOn", "B") + val("next", "A") + val("link", "C"), attributes='w:default="1"'),
        ),
        numbering=numbering(
            abstract_num(5, val("nsid", "old") + lvl(0, val("pStyle", "Level"))),
            abstract_num(6),
            num(7, 5, attributes=' w:durableId="9"'),
            num(" 8", 5),
        ),
    )
    own_definition, own_instance = abstract_num(0, val("nsid", "00000001")), num(2, attributes=' w:durableId="1"')
    destination = package_of(
        styles=styles(style("A", name="Taken"), style("A_imported1"), style("b")),
        numbering=numbering(own_definition, own_instance),
    )
    import_into(destination, source)

    assert saved(destination, "//w:pStyle/@w:val | //w:numId/@w:val") == [
        "A_imported2",
        "3",
        "0",
        "Last",
        "A_imported2",
    ]
    assert [saved(destination, f"w:style[{n}]//@*[. != 'paragraph']", STYLES) for n in range(4, 10)] == [
        ["A_imported2", "A", "B", "A_imported2", "C"],
        ["B", "Taken_imported1", "0", "1"],
        ["Level", "Level"],
        ["C", "C", "A_imported2"],
        ["Last", "Last"],
        [],
    ]
    lists = destination.xml(NUMBERING)
    assert bare(lists, lists.root) == numbering(
        own_definition,
        abstract_num(1, val("nsid", "00000002") + lvl(0, val("pStyle", "Level"))),
        own_instance,
        num(1, 1),
        num(3, 1, attributes=' w:durableId="2"'),
    )
    *_, definition, _, first, second = lists.element_children(lists.root)
    assert first < definition < second
    assert [destination.xml(part).revision for part in (MAIN, STYLES, NUMBERING)] == [5, 5, 3]


def test_a_long_chain_of_styles_needs_no_deep_stack():
    source, destination = package_of(styled("S0"), styles=style_chain(20_000)), Package.new()
    usual = threading.stack_size(1 << 20)
    try:
        with concurrent.futures.ThreadPoolExecutor(1) as thread:
            thread.submit(import_into, destination, source).result()
    finally:
        threading.stack_size(usual)
    assert saved(destination, "w:style/@w:styleId", STYLES) == [f"S{i}" for i in range(20_000)]


def test_ids_and_bookmark_names_avoid_those_of_every_story():
    long, longer = "é" * 40, "é" * 45
    own = start(1, long) + end(1) + start(3, longer) + end(3) + picture("none", 2)
    taken = "".join(f'<w:p w14:paraId="{n:x}"/>' for n in range(1, 11))
    destination = package_of(header=f"<w:hdr>{paragraph(own)}{taken}</w:hdr>")
    first = paragraph(link(f'w:anchor="{longer}"'), start(1, long), start(2, longer), attributes='w14:paraId="1"')
    source = package_of(
        first + paragraph(end(2), picture("web"), end("+1"), attributes='w14:paraId="1"'),
        header=f"<w:hdr>{paragraph(start(1, 'x' * 50), end(1))}</w:hdr>",
        related=[relationship("web", "image", "https://example.com/a.png", "External")],
    )
    import_into(destination, source, blocks_of(source) + blocks_of(source, HEADER))

    cut = "é" * 30 + "_imported"
    assert saved(destination, "//@w:anchor | //@w:name") == [cut + "2", cut + "1", cut + "2", "x" * 50]
    assert saved(destination, "//@w:id") == list("244255")
    assert saved(destination, "//@w14:paraId | //@id") == ["0000000B", "0000000C", "1", "3"]
    assert destination.part_names() == package_of(header="<w:hdr/>").part_names()


def test_images_arrive_once_and_each_receiving_part_gets_its_own_relationships():
    def image(id, target):
        return relationship(id, "image", target)

    source = package_of(
        paragraph(picture("one"), picture("same"), picture("other"))
        + paragraph(picture("one"), link('r:id="web" w:anchor="elsewhere"'), properties=val("pStyle", "A")),
        styles=styles(style("A", '<v:imagedata xmlns:o="urn:schemas-microsoft-com:office:office" o:relid="one"/>')),
        related=[
            image("one", "media/a.b.png"),
            image("same", "/WORD/media/a.b.png"),
            image("other", "../art/A.b.png"),
            relationship("web", "hyperlink", "../a%20b#c", "External"),
        ],
        extra={
            "word/media/a.b.png": b"first",
            "art/A.b.png": b"second",
            "word/_rels/styles.xml.rels": relationships(image("one", "../art/A.b.png")),
        },
    )
    destination = package_of(header="<w:hdr/>", extra={"word/media/A.B.png": b"own"})
    import_into(destination, source, container="w:hdr", part=HEADER)

    first, second = "/word/media/a.b_1.png", "/word/media/A.b_2.png"
    media = {"/" + name: data for name, data in unzipped(destination.bytes()).items() if "media" in name}
    assert media == {"/word/media/A.B.png": b"own", first: b"first", second: b"second"}
    assert destination.content_type(first) == "image/png"
    assert related(destination, HEADER) == [
        ("rId1", first, "Internal"),
        ("rId2", first, "Internal"),
        ("rId3", second, "Internal"),
        ("rId4", "../a%20b#c", "External"),
    ]
    assert saved(destination, "//@r:*", HEADER) == ["rId1", "rId2", "rId3", "rId1", "rId4"]
    assert (related(destination), related(destination, STYLES)) == ([], [("rId1", second, "Internal")])
    assert saved(destination, "//v:imagedata/@*", STYLES) == ["rId1"]


def test_pictures_added_before_and_after_an_import_keep_their_ids_to_themselves():
    source, destination = illustrated_document(20), Package.new()
    add_picture(destination, png())
    held_back = destination.part(MAIN).add_image(png())
    import_into(destination, source)
    add_picture(destination, png())
    assert etree.fromstring(held_back.bytes()).xpath("//wp:docPr/@id", namespaces=PREFIXES) == ["2"]
    assert saved(destination, "//wp:docPr/@id") == ["5", "1", "3"]


def with_root_attributes(attributes, body):
    return package_of(extra={MAIN[1:]: markup(f"<w:document {attributes}><w:body>{body}</w:body></w:document>")})


def test_ignorable_namespaces_come_along():
    body = '<w:p/><w:p mc:Ignorable="z"/><w:p xmlns:z="urn:other"/><w:p xmlns:z="urn:other"/>'
    destination = Package.new()
    import_into(destination, with_root_attributes('xmlns:z="urn:z" mc:Ignorable="z  w14 z"', body))
    import_into(destination, package_of("<w:p/>"))
    copies = saved(destination, "//w:p")
    assert [each.get(f"{{{PREFIXES['mc']}}}Ignorable") for each in copies] == [
        "w14 z",
        "z w14",
        *["w14 imported"] * 2,
        None,
    ]
    assert [each.nsmap.get("imported") for each in copies] == [None, None, "urn:z", "urn:z", None]

    with refused(NotImplementedError, "Inherited MC directives other than Ignorable are unsupported"):
        import_into(destination, with_root_attributes('mc:MustUnderstand="w14"', body))
    with refused(ValueError, "Unbound inherited Ignorable prefix"):
        import_into(destination, with_root_attributes('mc:Ignorable="nowhere"', body))


@pytest.mark.parametrize(
    "content, kind, message",
    [
        (deleted("old"), NotImplementedError, "Unsupported imported structure: del"),
        ("<w14:conflictIns/>", NotImplementedError, "Unsupported imported structure: conflictIns"),
        (field("PAGE", "1") + "<w:sdt/>", NotImplementedError, "Unsupported imported structure: fldChar"),
        ("<w:pPr><w:sectPr/></w:pPr>", NotImplementedError, "Unsupported imported structure: sectPr"),
        ("<w:r><w:footnoteReference/></w:r>", NotImplementedError, "Unsupported imported structure: footnoteReference"),
        (num_pr(3), NotImplementedError, "Unsupported imported structure: lvlPicBulletId"),
        ("<v:shape/>", NotImplementedError, "VML shape identity/dependencies are unsupported"),
        ("<a:endCxn/>", NotImplementedError, "Drawing connector identities are unsupported"),
        ("<w:rStyle/>", ValueError, "Style reference has no value"),
        (val("rStyle", "a") + "<w:sdt/>", ValueError, "Missing style a"),
        (val("tblStyle", "Two"), ValueError, "Ambiguous style Two"),
        (val("rStyle", "Unnamed"), ValueError, "Style name has no value"),
        (num_pr(9), ValueError, "Missing num numbering definition"),
        (num_pr(2), ValueError, "Missing abstractNum numbering definition"),
        (num_pr(4), ValueError, "Multiple num IDs"),
        (num_pr(" 1"), ValueError, "Invalid imported identifier"),
        ("<w:bookmarkEnd/>", ValueError, "Missing imported identifier"),
        (start(2, ""), ValueError, "Bookmark has no name"),
        (start(2, "open"), NotImplementedError, INCOMPLETE),
        (end(2), NotImplementedError, INCOMPLETE),
        (start(1, "again") + end(1), NotImplementedError, INCOMPLETE),
        (start(2, "here") + end(2), ValueError, "Ambiguous imported bookmark name"),
        (link('w:anchor="there"'), NotImplementedError, "Internal hyperlink target is outside the imported content"),
        (link('r:id="none"'), ValueError, f"Missing relationship none in {MAIN}"),
        (
            link('r:id="styles"'),
            NotImplementedError,
            f"Unsupported imported relationship: {relationship_type('styles')}",
        ),
        (link('r:id="inner"'), NotImplementedError, "Internal hyperlink package targets are unsupported"),
        (link('r:id="spaced"'), ValueError, "Invalid relationship type or target"),
        (picture("layered"), NotImplementedError, "Image has additional package dependencies"),
        (picture("lost"), KeyError, "No such OPC part: /word/lost.png"),
    ],
)
def test_a_refusal_in_the_last_block_leaves_the_destination_as_it_was(content, kind, message):
    source = package_of(
        styled("A") + listed(1) + paragraph(start(1, "here"), picture("image"), end(1)) + paragraph(content),
        styles=styles(style("A"), style("Two") * 2, '<w:style w:styleId="Unnamed"><w:name/></w:style>'),
        numbering=numbering(
            abstract_num(0), abstract_num(1, lvl(0, val("lvlPicBulletId", 0))), num(1), num(2, 9), num(3, 1), num(4) * 2
        ),
        related=[
            *(relationship(name, "image", f"{name}.png") for name in ("image", "layered", "lost")),
            relationship("inner", "hyperlink", "styles.xml"),
            relationship("spaced", "hyperlink", "file:///My Documents/a.txt", "External"),
        ],
        extra={
            "word/image.png": png(),
            "word/layered.png": png(),
            "word/_rels/layered.png.rels": relationships(relationship("rId1", "image", "image.png")),
        },
    )
    destination = Package.new()
    before = destination.bytes()
    with refused(kind, message):
        import_into(destination, source)
    assert destination.bytes() == before


def test_refusals_that_depend_on_either_package():
    plain, deep = package_of("<w:p/>"), "<w:x>" * 253 + "</w:x>" * 253
    for source, destination, message in [
        (package_of(styled("A")), plain, "Missing StyleDefinitionsPart part"),
        (package_of(listed(1)), plain, "Missing NumberingDefinitionsPart part"),
        (package_of(listed(1), numbering=numbering(num(1) * 2, num("x"))), plain, "Multiple num IDs"),
        (package_of(listed(1), numbering=numbering(num(1), num("x"), num(1))), plain, "Invalid numId"),
        (plain, package_of("<w:bookmarkStart/>"), "Missing imported identifier"),
        (plain, package_of('<w:p w14:paraId="G"/>'), "Invalid imported identifier"),
        (plain, signed_package(), "Signed packages are read-only"),
    ]:
        with refused(ValueError, message):
            import_into(destination, source)

    destination = package_of(table([""]))
    before = destination.bytes()
    with refused(ValueError, "XML exceeds the depth limit of 256"):
        import_into(destination, package_of(styled("A") + paragraph(deep), styles=styles(style("A"))), container="w:tc")
    assert destination.bytes() == before


def test_an_import_that_would_leave_the_destination_unsavable_is_refused():
    # Recent versions of Word declare some 2.5 KB of namespaces on the document element.
    declarations = "".join(f' xmlns:x{i}="urn:example:{i:03}:{"n" * 40}"' for i in range(45))
    document = markup("<w:document><w:body/></w:document>").replace(b"<w:document", f"<w:document{declarations}".encode())
    destination = package_of(extra={MAIN[1:]: document})
    before = destination.bytes()
    source = package_of(paragraph("x") * 12_000)
    with refused(ValueError, "XML exceeds the 64 MiB namespace-context limit"):
        import_into(destination, source)
    assert destination.bytes() == before

    import_into(destination, source, blocks_of(source)[:6_000])
    assert len(docx.Document(io.BytesIO(destination.bytes())).paragraphs) == 6_000


def test_no_block_arrives_without_its_definitions():
    source, destination = package_of(styled("A"), styles=styles(style("A"))), package_of(styles=styles("<w:unknown/>"))
    with pytest.raises(ValueError, match="^w:unknown has no unambiguous slot"):
        import_into(destination, source)
    assert blocks_of(destination) == []


def test_the_request_is_checked():
    source = package_of(table(["Cell"]) + "<w:sdt><w:sdtContent><w:tbl/></w:sdtContent></w:sdt>")
    destination = package_of("<w:p/>")
    xml, main = source.xml(MAIN), destination.xml(MAIN)
    body, block, inner = element_at(main, "w:body"), (xml, element_at(xml, "w:tbl")), (xml, element_at(xml, "w:p"))
    for blocks, target, message in [
        ([block], (xml, 0), "Element does not belong to this package"),
        ([(main, element_at(main, "w:p"))], (main, body), "Element does not belong to this package"),
        ([(xml, element_at(xml, "w:r"))], (main, body), "Import accepts paragraph/table blocks"),
        ([(xml, 9999)], (main, body), "Import accepts paragraph/table blocks"),
        ([inner, block, (source.xml(MAIN), block[1])], (main, body), "Import selection contains duplicate blocks"),
        ([inner, block], (main, main.root), "Import selection contains nested blocks"),
        ([block], (main, main.root), "Import destination must be a body, header, footer or table cell"),
        ([block], (main, body, 2), "Invalid import index"),
    ]:
        with refused(ValueError, message):
            import_content(source, blocks, destination, *target)
    with refused(
        NotImplementedError, "Editing inside fields, content controls or other opaque containers is unsupported"
    ):
        import_into(destination, source, [(xml, xml.element_ids()[-1])])
    for kind, item in [(TypeError, list(block)), (TypeError, block[::-1]), (ValueError, (*block, 0))]:
        pytest.raises(kind, import_into, destination, source, [item])

    assert import_content(source, [], destination, tree("<w:p/>"), 9) == []
    with refused(ValueError, "Use copy_to for copies within one document"):
        import_content(source, [], source, xml, 0)
    assert main.revision == 0


@pytest.mark.parametrize(
    "index, expected",
    [(None, "p text tbl p sectPr"), (0, "tbl p p text sectPr"), (2, "p text tbl p sectPr"), (3, "p text sectPr tbl p")],
)
def test_blocks_keep_the_order_of_the_selection(index, expected):
    source, destination = package_of(paragraph("Text") + table(["Cell"])), package_of("<w:p/> <w:sectPr/>")
    copies = import_into(destination, source, blocks_of(source)[::-1], index=index)
    main = destination.xml(MAIN)
    assert names_under(main, element_at(main, "w:body")) == expected.split()
    assert [bare(main, copy) for copy in copies] == [bare(*block) for block in blocks_of(source)[::-1]]


def test_a_cell_never_comes_to_end_in_a_table():
    source, destination = package_of(paragraph("Text") + table(["Cell"])), package_of(table(["<w:p/> <!-- end -->"]))
    for index in (None, 2, 3, 4):
        with refused(ValueError, CELL_END):
            import_into(destination, source, container="w:tc", index=index)
    import_into(destination, source, blocks_of(source)[::-1], container="w:tc")
    import_into(destination, source, container="w:tc", index=1)
    main = destination.xml(MAIN)
    assert names_under(main, element_at(main, "w:tc")) == "tcPr p tbl p text comment tbl p".split()


def test_imports_in_opposite_directions_do_not_wait_for_each_other():
    one, other = (package_of("<w:p/>") for _ in range(2))

    def repeat(destination, source, blocks):
        main = destination.xml(MAIN)
        body = element_at(main, "w:body")
        for _ in range(500):
            import_content(source, blocks, destination, main, body)

    jobs = [(one, other, blocks_of(other)), (other, one, blocks_of(one))]
    with concurrent.futures.ThreadPoolExecutor(2) as threads:
        list(threads.map(repeat, *zip(*jobs)))
    assert len(blocks_of(one)) == len(blocks_of(other)) == 501


STATED_REASONS = re.compile(
    "Unsupported imported (structure|relationship): |VML shape|Import must include complete|Paragraph or table revision"
)


def assert_references_resolve(package):
    entries = unzipped(package.bytes())
    parts = {part: etree.fromstring(entries[part[1:]]) for part in (MAIN, STYLES, NUMBERING) if part[1:] in entries}

    def values(path, roots=parts.values()):
        return [value for root in roots for value in root.xpath(path, namespaces=PREFIXES)]

    style_references = "pStyle rStyle tblStyle basedOn next link styleLink numStyleLink".split()
    for references, targets in [
        (" | ".join(f"//w:{name}/@w:val" for name in style_references), "//@w:styleId"),
        ("//w:numId/@w:val[. != 0]", "//@w:numId"),
        ("//w:abstractNumId/@w:val", "//@w:abstractNumId"),
        ("//w:hyperlink[not(@r:id)]/@w:anchor", "//w:bookmarkStart/@w:name"),
        ("//w:bookmarkEnd/@w:id", "//w:bookmarkStart/@w:id"),
    ]:
        assert set(values(references)) <= set(values(targets)) and len(set(values(targets))) == len(values(targets))
    for part, root in parts.items():
        for id in values("//@r:*", [root]):
            package.relationship_part(part, id)


def texts(blocks):
    return ["".join(etree.fromstring(xml.subtree_bytes(id)).itertext()) for xml, id in blocks]


@corpus.each(corpus.packages("documents"))
def test_real_documents_arrive_whole_or_are_refused_for_a_stated_reason(path):
    source, destination = Package(path.read_bytes()), Package.new()
    main, before = source.xml(source.main_part), destination.bytes()
    body = main.element_children(main.root)[-1]
    blocks = [(main, id) for id in main.element_children(body) if main.qname(id) in ((W, "p"), (W, "tbl"))]
    try:
        import_into(destination, source, blocks)
    except NotImplementedError as refusal:
        assert STATED_REASONS.match(str(refusal))
        assert destination.bytes() == before
    else:
        assert texts(blocks_of(Package(destination.bytes()))) == texts(blocks)
        assert_references_resolve(destination)
