import io

import docx
import pytest
from support import refused
from support.definitions import STYLES, bare, saved, style, styles, val
from support.markup import element_at, markup, tree
from support.packages import MAIN, package_of, signed_package
from support.validation import package_issues
from support.word import paragraph, table

from tavix._core import Package, Style, style_add, style_find, style_get, style_items

BOLD, KEEP = markup("<w:b/>"), markup("<w:keepNext/>")
BAD_KIND = "Style kind must be paragraph, character or table"


def add(package, id, name=None, kind="paragraph", based_on=None, paragraph=(), run=()):
    return style_add(package, id, name, kind, based_on, paragraph, run)


def test_new_styles_have_exact_markup_and_read_back_elsewhere():
    package = Package.new()
    base = add(package, "Base")
    quote = add(package, "Quote", "Long & quoted", based_on="Base", paragraph=[KEEP], run=[BOLD, markup("<w:i/>")])
    assert bare(base.xml, base.node_id) == (
        '<w:style w:type="paragraph" w:styleId="Base" w:customStyle="1"><w:name w:val="Base"/></w:style>'
    )
    assert bare(quote.xml, quote.node_id) == (
        '<w:style w:type="paragraph" w:styleId="Quote" w:customStyle="1"><w:name w:val="Long &amp; quoted"/>'
        '<w:basedOn w:val="Base"/><w:pPr><w:keepNext/></w:pPr><w:rPr><w:b/><w:i/></w:rPr></w:style>'
    )

    main = package.xml(MAIN)
    quote.apply(main, main.insert_xml(element_at(main, "w:body"), 0, b"<w:p/>")[0])
    assert package_issues(package) == []
    theirs = docx.Document(io.BytesIO(package.bytes())).paragraphs[0].style
    assert (theirs.name, theirs.base_style.name, theirs.font.bold) == ("Long & quoted", "Base", True)
    assert [each.id for each in style_items(Package(package.bytes()))] == ["Base", "Quote"]


def test_fragments_keep_their_order_and_an_empty_name_stays_empty():
    fragments = [markup("<w:i/>"), bytearray(BOLD), list(b"<other/>")]
    added = add(package_of(styles=styles(style("a"))), "A", "", "character", run=fragments)
    assert bare(added.xml, added.node_id).endswith('<w:name w:val=""/><w:rPr><w:i/><w:b/><other/></w:rPr></w:style>')


@pytest.mark.parametrize(
    "request_, kind, message",
    [
        (dict(id="", kind="x"), ValueError, "style_id requires a nonempty string"),
        (dict(id="A", kind="Paragraph"), ValueError, BAD_KIND),
        (dict(id="A", kind="character", based_on="B", paragraph=[KEEP]), KeyError, "B"),
        (
            dict(id="A", kind="character", paragraph=[KEEP]),
            ValueError,
            "Character styles cannot have paragraph properties",
        ),
        (dict(id="A", name="\0"), ValueError, "Illegal XML character"),
    ],
)
def test_refused_additions_and_lookups_create_no_part(request_, kind, message):
    package = Package.new()
    before = package.bytes()
    with refused(kind, message):
        add(package, **request_)
    with pytest.raises(ValueError):
        add(package, "A", run=[BOLD, b"<unclosed>"])
    with refused(KeyError, "A"):
        style_get(package, "A")
    assert (style_find(package, "A"), style_items(package), package.bytes()) == (None, [], before)


def test_additions_are_checked_against_the_existing_styles():
    package = package_of(styles=styles(style("Plain", kind=None), style("Grid", kind="table"), style("Two") * 2))
    for request, kind, message in [
        (dict(id="Two"), ValueError, "Style ID already exists"),
        (dict(id="A", based_on="Two"), ValueError, "Multiple style IDs"),
        (dict(id="A", based_on="plain"), KeyError, "plain"),
        (dict(id="A", based_on="Grid"), ValueError, "Base style must have the same kind"),
    ]:
        with refused(kind, message):
            add(package, **request)
    add(package, "plain", based_on="Plain")
    assert saved(package, "w:style/@w:styleId", STYLES) == ["Plain", "Grid", "Two", "Two", "plain"]


def test_lookups():
    twins = style("P", name="Twin", kind=None), style("C", name="Twin", kind="character")
    package = package_of(styles=styles("<w:docDefaults/>", *twins, "<w:style/>"))
    assert [(each.id, each.kind, each.name) for each in style_items(package)] == [
        ("P", "paragraph", "Twin"),
        ("C", "character", "Twin"),
        (None, "paragraph", None),
    ]
    assert [style_find(package, "Twin", kind).id for kind in ("paragraph", "character")] == ["P", "C"]
    assert style_find(package, "Twin", "anything") is style_find(package, "twin") is None
    with refused(ValueError, "Multiple style names"):
        style_find(package, "Twin")
    with refused(ValueError, "Multiple name elements"):
        style_find(package_of(styles=styles(style("A"), style("B", val("name", "C")))), "A")


def test_a_style_reads_its_markup_afresh_until_that_is_gone():
    package = package_of(styles=styles(style("A")))
    found = style_get(package, "A")
    assert found.xml.same_state(package.xml(STYLES))
    found.xml.delete(element_at(found.xml, "w:name"))
    assert found.name is None
    found.xml.delete(found.node_id)
    for attribute in ("id", "kind", "name"):
        with refused(ReferenceError, "XML node or document is no longer live"):
            getattr(found, attribute)
    with pytest.raises(TypeError):
        Style()


@pytest.mark.parametrize(
    "kind, target, expected",
    [
        ("paragraph", "w:p", '<w:p><w:pPr><w:pStyle w:val="S"/><w:keepNext/></w:pPr><w:r>'),
        ("character", "w:r", '<w:r><w:rPr><w:rStyle w:val="S"/></w:rPr><w:t '),
        ("table", "w:tbl", '<w:tbl><w:tblPr><w:tblStyle w:val="S"/></w:tblPr><w:tblGrid/>'),
    ],
)
def test_applying_writes_one_reference_in_schema_order(kind, target, expected):
    package = package_of(header=f"<w:hdr>{table([paragraph('Text', properties='<w:keepNext/>')])}</w:hdr>")
    header = package.xml("/word/header.xml")
    node, wanted = element_at(header, target), add(package, "S", kind=kind)
    add(package, "Earlier", kind=kind).apply(header, node)
    wanted.apply(header, node)
    assert bare(header, node).startswith(expected)

    revision = header.revision
    wanted.apply(header, node)
    for wrong in (header.root, 9999):
        with refused(ValueError, f"{kind} style requires a {target}"):
            wanted.apply(header, wrong)
    assert header.revision == revision


def test_refusals_to_apply():
    definitions = styles(style("A"), style(""), style("List", kind="numbering"))
    package = package_of("<w:p><w:pPr/><w:pPr/></w:p>", styles=definitions)
    main, before = package.xml(MAIN), package.bytes()
    for each, message in zip(
        style_items(package), ["Multiple pPr elements", "Style has no styleId", BAD_KIND], strict=True
    ):
        with refused(ValueError, message):
            each.apply(main, element_at(main, "w:p"))
    with refused(ValueError, "Element does not belong to this package"):
        style_get(package, "A").apply(tree("<w:p/>"), 0)
    assert package.bytes() == before

    with refused(ValueError, "Signed packages are read-only"):
        add(signed_package(styles=definitions), "New")
