"""Every edit at the limits of a tree: refused with nothing changed, or done into a package that saves and opens again.

Each edit is tried on a small document filled up to a margin below one limit, at each margin from the limit up to the
first at which it is done. The node limit is reached with processing instructions, whose slots stay taken when they
go: a part that holds them is read and then given its own content again, and a last few are inserted and deleted. The
namespace-context limit is reached with empty elements under the 34 declarations that Word writes, less one for each
element of room; the depth limit with a paragraph inside nested tables.
"""

import functools
import hashlib

import pytest
from support import refused
from support.images import png
from support.packages import (
    CONTENT_TYPES,
    CORE_RELATIONSHIP,
    MAIN,
    RELATIONSHIPS_TYPE,
    override,
    relationship,
    relationships,
    unzipped,
    word_type,
    zipped,
)
from support.word import TRACKED

from tavix._core import (
    Level,
    NativeBookmarks,
    NativeComments,
    NativeFootnotes,
    NativeHyperlinks,
    NativeProperties,
    NativeSettings,
    NativeStory,
    Package,
    Table,
    Xml,
    add_declared_part,
    declared_part,
    element_type,
    import_content,
    join_pair,
    numbering_add,
    numbering_get,
    reorder_children,
    revision_apply,
    revision_ids,
    revisions_apply,
    revisions_format,
    revisions_replace,
    set_typed_attribute,
    split,
    style_add,
    style_get,
)

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
WORD_NAMESPACES = {
    "wpc": "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas",
    "cx": "http://schemas.microsoft.com/office/drawing/2014/chartex",
    **{
        f"cx{n}": f"http://schemas.microsoft.com/office/drawing/{date}/chartex"
        for n, date in enumerate(["2015/9/8", "2015/10/21", "2016/5/9", "2016/5/10", "2016/5/11", "2016/5/12"], 1)
    },
    "cx7": "http://schemas.microsoft.com/office/drawing/2016/5/13/chartex",
    "cx8": "http://schemas.microsoft.com/office/drawing/2016/5/14/chartex",
    "mc": "http://schemas.openxmlformats.org/markup-compatibility/2006",
    "aink": "http://schemas.microsoft.com/office/drawing/2016/ink",
    "am3d": "http://schemas.microsoft.com/office/drawing/2017/model3d",
    "o": "urn:schemas-microsoft-com:office:office",
    "oel": "http://schemas.microsoft.com/office/2019/extlst",
    "r": R,
    "m": "http://schemas.openxmlformats.org/officeDocument/2006/math",
    "v": "urn:schemas-microsoft-com:vml",
    "wp14": "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing",
    "wp": "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
    "w10": "urn:schemas-microsoft-com:office:word",
    "w": W,
    "w14": "http://schemas.microsoft.com/office/word/2010/wordml",
    "w15": "http://schemas.microsoft.com/office/word/2012/wordml",
    "w16cex": "http://schemas.microsoft.com/office/word/2018/wordml/cex",
    "w16cid": "http://schemas.microsoft.com/office/word/2016/wordml/cid",
    "w16": "http://schemas.microsoft.com/office/word/2018/wordml",
    "w16du": "http://schemas.microsoft.com/office/word/2023/wordml/word16du",
    "w16sdtdh": "http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash",
    "w16se": "http://schemas.microsoft.com/office/word/2015/wordml/symex",
    "wpg": "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup",
    "wpi": "http://schemas.microsoft.com/office/word/2010/wordprocessingInk",
    "wne": "http://schemas.microsoft.com/office/word/2006/wordml",
    "wps": "http://schemas.microsoft.com/office/word/2010/wordprocessingShape",
}
assert len(WORD_NAMESPACES) == 34
DECLARATIONS = "".join(f' xmlns:{prefix}="{uri}"' for prefix, uri in WORD_NAMESPACES.items())

NODE_LIMIT = "XML exceeds the one-million allocated-node limit"
CONTEXT_LIMIT = "XML exceeds the 64 MiB namespace-context limit"
DEPTH_LIMIT = "XML exceeds the depth limit of 256"
ATTRIBUTE_LIMIT = "XML attribute exceeds the 1 MiB limit"
NAMESPACE_NAME_LIMIT = "XML namespace attribute exceeds the 1 MiB limit"
SIZE_LIMIT = "XML exceeds the 32 MiB limit"

HEADER = "/word/header1.xml"
STYLES = "/word/styles.xml"
NUMBERING = "/word/numbering.xml"
COMMENTS = "/word/comments.xml"
FOOTNOTES = "/word/footnotes.xml"
SETTINGS = "/word/settings.xml"
CORE = "/docProps/core.xml"
# The parts that link comments into threads, each with the year of its relationship type, its root and one record.
LINKAGE = {
    "/word/commentsExtended.xml": ("2011", "w15:commentsEx", '<w15:commentEx w15:paraId="1A2B3C4D" w15:done="0"/>'),
    "/word/commentsIds.xml": (
        "2016/09",
        "w16cid:commentsIds",
        '<w16cid:commentId w16cid:paraId="1A2B3C4D" w16cid:durableId="5E6F7A8B"/>',
    ),
    "/word/commentsExtensible.xml": (
        "2018/08",
        "w16cex:commentsExtensible",
        '<w16cex:commentExtensible w16cex:durableId="5E6F7A8B" w16cex:dateUtc="2020-01-02T03:04:05Z"/>',
    ),
}
EXTENDED, IDS, EXTENSIBLE = LINKAGE
DATE = "2024-01-02T03:04:05Z"
LINK = "https://example.com/terms"
FORMAT_TRACKED = TRACKED.replace("900", "901")


def word(root, content):
    return f"<{root}{DECLARATIONS}>{content}</{root.split()[0]}>"


def text_run(text, properties=""):
    return f'<w:r>{properties}<w:t xml:space="preserve">{text}</w:t></w:r>'


def grid(columns):
    return "<w:tblGrid>" + "<w:gridCol w:w='2000'/>" * columns + "</w:tblGrid>"


def cells(texts):
    return "".join(f"<w:tc><w:p>{text_run(text)}</w:p></w:tc>" for text in texts)


def nested(levels, paragraph):
    """`paragraph` inside that many tables, each in the only cell of the one around it."""
    for _ in range(levels):
        paragraph = f"<w:tbl>{grid(1)}<w:tr><w:tc>{paragraph}</w:tc></w:tr></w:tbl>"
    return paragraph


def story_content(list_paragraph, commented):
    """Four paragraphs (an item of a list, a tracked insertion, a tracked format change, a styled one with a
    bookmark, a link and perhaps a comment) and a table."""
    comment = (
        '<w:commentRangeStart w:id="0"/>' + text_run("under review") + '<w:commentRangeEnd w:id="0"/>'
        '<w:r><w:commentReference w:id="0"/></w:r>'
        if commented
        else text_run("under review")
    )
    return (
        list_paragraph
        + f"<w:p>{text_run('one ')}<w:ins {TRACKED}>{text_run('two')}</w:ins>{text_run(' three')}</w:p>"
        + "<w:p>"
        + text_run("plain bold", f'<w:rPr><w:b/><w:rPrChange {FORMAT_TRACKED}><w:rPr/></w:rPrChange></w:rPr>')
        + "</w:p>"
        + '<w:p><w:pPr><w:pStyle w:val="Custom"/></w:pPr><w:bookmarkStart w:id="5" w:name="kept"/>'
        + f'{comment}<w:bookmarkEnd w:id="5"/><w:hyperlink w:anchor="kept">{text_run("link")}</w:hyperlink></w:p>'
        + f"<w:tbl>{grid(2)}"
        + "".join(f"<w:tr>{cells(row)}</w:tr>" for row in ("ab", "cd"))
        + "</w:tbl>"
    )


def fixture_bytes(depth=None, commented=True):
    """The document; with `depth`, its first paragraph stands that many tables deep in the body and one deeper in the
    header, which puts its text at depth 254 and 256; without `commented`, it has no comment and no comments part."""
    item = (
        '<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr>'
        + text_run("alpha beta gamma")
        + "</w:p>"
    )
    if depth is not None:  # Its properties would stand deeper than its text.
        item = f"<w:p>{text_run('alpha beta gamma')}</w:p>"
    body_item, header_item = (item, item) if depth is None else (nested(depth, item), nested(depth + 1, item))
    section = '<w:sectPr><w:headerReference w:type="default" r:id="header1"/></w:sectPr>'
    parts = {
        "word/document.xml": word("w:document", f"<w:body>{story_content(body_item, commented)}{section}</w:body>"),
        "word/header1.xml": word("w:hdr", story_content(header_item, False)),
        "word/styles.xml": word(
            "w:styles",
            '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>'
            '<w:style w:type="paragraph" w:customStyle="1" w:styleId="Custom"><w:name w:val="Custom"/>'
            '<w:basedOn w:val="Normal"/><w:rPr><w:i/></w:rPr></w:style>'
            '<w:style w:type="character" w:customStyle="1" w:styleId="Marked"><w:name w:val="Marked"/>'
            "<w:rPr><w:u w:val='single'/></w:rPr></w:style>",
        ),
        "word/numbering.xml": word(
            "w:numbering",
            '<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/>'
            '<w:lvlText w:val="%1."/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>',
        ),
        "word/comments.xml": word(
            "w:comments",
            '<w:comment w:id="0" w:author="Ann" w:date="2020-01-02T03:04:05Z" w:initials="A">'
            + f"<w:p>{text_run('Check this')}</w:p></w:comment>",
        ),
        "word/settings.xml": word("w:settings", '<w:zoom w:percent="100"/><w:defaultTabStop w:val="720"/>'),
        "docProps/core.xml": (
            '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties"'
            ' xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Terms</dc:title></cp:coreProperties>'
        ),
    }
    kinds = {"header1": "header", **{kind: kind for kind in ["styles", "numbering", "comments", "settings"]}}
    if not commented:
        del kinds["comments"], parts["word/comments.xml"]
    types = "".join(override(f"/word/{name}.xml", word_type(kind)) for name, kind in kinds.items())
    core_type = "application/vnd.openxmlformats-package.core-properties+xml"
    entries = {
        "[Content_Types].xml": (
            f'<Types xmlns="{CONTENT_TYPES}"><Default Extension="rels" ContentType="{RELATIONSHIPS_TYPE}"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            f'{override(MAIN, word_type("document.main"))}{types}{override(CORE, core_type)}</Types>'
        ),
        "_rels/.rels": relationships(
            relationship("rId1", "officeDocument", MAIN[1:]), relationship("rId2", CORE_RELATIONSHIP, CORE[1:])
        ),
        "word/_rels/document.xml.rels": relationships(
            *(relationship(name, kind, f"{name}.xml") for name, kind in kinds.items())
        ),
        **parts,
    }
    return zipped(entries)


PLAIN = fixture_bytes()


def with_note(data):
    """The document with a footnotes part of one note, referred to from the body, which lacks its separators."""
    entries = unzipped(data)
    note = f'<w:footnote w:id="1"><w:p>{text_run("A note.")}</w:p></w:footnote>'
    reference = '<w:r><w:footnoteReference w:id="1"/></w:r>'
    main = entries[MAIN[1:]].decode().replace('<w:bookmarkEnd w:id="5"/>', '<w:bookmarkEnd w:id="5"/>' + reference)
    rels = entries["word/_rels/document.xml.rels"].decode()
    types = entries["[Content_Types].xml"].decode()
    return zipped(
        entries
        | {
            "[Content_Types].xml": types.replace("</Types>", override(FOOTNOTES, word_type("footnotes")) + "</Types>"),
            "word/_rels/document.xml.rels": rels.replace(
                "</Relationships>", relationship("footnotes", "footnotes", "footnotes.xml") + "</Relationships>"
            ),
            MAIN[1:]: main,
            FOOTNOTES[1:]: word("w:footnotes", note),
        }
    )


def with_linkage(data):
    """The document with every linkage part, and a key on the paragraph of its comment."""
    entries = unzipped(data)
    comments = entries[COMMENTS[1:]].decode().replace("<w:p>", '<w:p w14:paraId="1A2B3C4D">', 1)
    types = entries["[Content_Types].xml"].decode()
    rels = entries["word/_rels/document.xml.rels"].decode()
    added = {COMMENTS[1:]: comments}
    for uri, (year, root, record) in LINKAGE.items():
        name = uri.split("/")[-1].removesuffix(".xml")
        types = types.replace("</Types>", override(uri, word_type(name)) + "</Types>")
        kind = f"http://schemas.microsoft.com/office/{year}/relationships/{name}"
        rels = rels.replace("</Relationships>", relationship(name, kind, f"{name}.xml") + "</Relationships>")
        added[uri[1:]] = word(root, record)
    return zipped(entries | added | {"[Content_Types].xml": types, "word/_rels/document.xml.rels": rels})


def with_foreign_comments(data):
    """The document with a comments part that binds neither the prefix of comment keys nor that of markup
    compatibility, and whose elements each carry some 22 KB of other bindings: declaring the two on its root
    takes the room of some 15 of its elements once it is full.
    """
    foreign = "".join(f' xmlns:x{n}="urn:example:{n}:{"x" * 2200}"' for n in range(10))
    comments = unzipped(data)[COMMENTS[1:]].decode()
    root = comments[: comments.index(">")]
    return zipped(unzipped(data) | {COMMENTS[1:]: comments.replace(root, f'<w:comments xmlns:w="{W}"{foreign}', 1)})


NOTED = with_note(PLAIN)
LINKED = with_linkage(PLAIN)
FOREIGN = with_foreign_comments(PLAIN)
UNCOMMENTED = fixture_bytes(commented=False)


def on(data, edit):
    """`edit`, made on that document rather than the plain one."""

    def edit_on(package, part):
        edit(package, part)

    edit_on.fixture = data
    return edit_on
DEEP = {levels: fixture_bytes(levels) for levels in (81, 82, 83)}
# The levels left below the list item's w:t in each story, which is 256 deep in the header at 83 tables.
DEPTH_MARGINS = {MAIN: [2, 5, 8], HEADER: [0, 3, 6]}

BLOCK = f'<w:p xmlns:w="{W}"><w:r><w:t>noted</w:t></w:r></w:p>'.encode()
RUN = f'<w:r xmlns:w="{W}"><w:t>new</w:t></w:r>'.encode()


# Filling


# Where each tree takes its filler, which the schema allows there and no edit reads: the parent (the root, or the
# first element of that name), the wrapper and the element that it repeats.
FILLERS = {
    MAIN: ("body", "p", "r"),
    HEADER: (None, "p", "r"),
    COMMENTS: ("comment", "p", "r"),
    FOOTNOTES: ("footnote", "p", "r"),
    STYLES: (None, "latentStyles", "lsdException"),
    NUMBERING: (None, "numPicBullet", "pict"),
    SETTINGS: (None, "docVars", "docVar"),
    # For slots alone: the filler goes again.
    **dict.fromkeys([CORE, *LINKAGE], (None, "p", "r")),
}


def insert_filler(xml, part, content):
    parent_name, wrapper, _ = FILLERS[part]
    parent = xml.root
    if parent_name:
        parent = next(node for node in xml.element_ids() if xml.qname(node) == (W, parent_name))
    index = {MAIN: len(xml.children(parent)) - 1, STYLES: 0, NUMBERING: 0}.get(part, len(xml.children(parent)))
    [filler] = xml.insert_xml(parent, index, f'<w:{wrapper} xmlns:w="{W}">{content}</w:{wrapper}>'.encode())
    return filler


def use_slots(xml, part, count):
    """Takes `count` slots for good: a filler of `count - 1` instructions, inserted and deleted."""
    xml.delete(insert_filler(xml, part, "<?a?>" * (count - 1)))


def try_filling(fill, *arguments):
    try:
        fill(*arguments)
        return True
    except ValueError as error:
        assert error.args[0] in (NODE_LIMIT, CONTEXT_LIMIT)
        return False


def free_slots(xml, part):
    """The slots left in a tree, found by halving a filler: which takes them all."""
    free, step = 0, 1 << 20
    while step:
        if try_filling(use_slots, xml, part, step):
            free += step
        else:
            step //= 2
    return free


# Slots left free by a reading of `full_reading`, from which a fill takes the rest.
SPARE = 300


@functools.cache
def full_reading(data, part):
    """Bytes whose part holds all but about SPARE of the free slots in instructions, which a fill reads and then
    replaces by the part as it was: a reading costs less than an edit of a million nodes. And the slots that this
    leaves free.
    """
    original = unzipped(data)[part[1:]]

    def reading(instructions):
        package = Package(data)
        if instructions:
            xml = package.xml(part)
            xml.insert_xml(xml.root, 0, b"<?a?>" * instructions)
        return package

    def free_once_replaced(package):
        xml = package.xml(part)
        xml.replace(original)
        return free_slots(xml, part)

    filled = reading(free_once_replaced(reading(0)) - SPARE).bytes()
    return filled, free_once_replaced(Package(filled))


def elements_filler(xml, part, count):
    return insert_filler(xml, part, f"<w:{FILLERS[part][2]}/>" * count)


@functools.cache
def free_elements(data, part):
    """The most empty elements that one filler can hold in a fresh reading of the part's tree."""
    xml = Package(data).xml(part)
    low, high = 0, 1 << 20
    while low < high:
        middle = (low + high + 1) // 2
        filler = None
        try:
            filler = elements_filler(xml, part, middle)
        except ValueError as error:
            assert error.args[0] == CONTEXT_LIMIT
            high = middle - 1
        else:
            xml.delete(filler)
            low = middle
    return low


def filled(limit, part, margin, data):
    """A reading of `data` whose tree of `part` has room for `margin` more nodes or elements, and no more, and a call
    that takes one of them for good. At the node limit, that call returns the id of the node that took the slot.
    """
    if limit == "depth":
        return Package(DEEP[83 - margin // 3]), None
    if limit == "nodes":
        full, free = full_reading(data, part)
        assert free >= margin
        package = Package(full)
        xml = package.xml(part)
        xml.replace(unzipped(data)[part[1:]])
        if free > margin:
            use_slots(xml, part, free - margin)

        def narrow():
            taken = xml.insert_pi(xml.root, 0, "a")
            xml.delete(taken)
            return taken

    else:
        package = Package(data)
        xml = package.xml(part)
        filler = elements_filler(xml, part, free_elements(data, part))
        for element in xml.children(filler)[:margin]:
            xml.delete(element)
        item = f'<w:{FILLERS[part][2]} xmlns:w="{W}"/>'.encode()

        def narrow():
            xml.insert_xml(filler, 0, item)

    return package, narrow


# Reading what an edit may have changed


def state(package):
    """The part names, the relationships of each source, and the archive's digest, briefer than its bytes."""
    names = package.part_names()
    sources = ["/", *(name for name in names if not name.endswith(".rels") and name != "/[Content_Types].xml")]
    relationships = {source: package.relationships(source) for source in sources}
    return names, relationships, hashlib.sha256(package.bytes()).hexdigest()


def check_reopens(package, part):
    """The package saves, its bytes open again, and each XML part of them reads and takes an edit."""
    reopened = Package(package.bytes())
    for name in reopened.part_names():
        if name.endswith(".xml") and name != "/[Content_Types].xml":
            reopened.xml(name).document_text()
    xml = reopened.xml(part)
    xml.insert_comment(xml.root, 0, "touched")
    Package(reopened.bytes())


# The edits, each given a fresh package and naming the tree that it must find room in


def story(package, part):
    xml = package.xml(part)
    return NativeStory(xml, xml.root)


def span(package, part, literal="beta"):
    return story(package, part).find(literal)


def paragraph(package, part, literal="beta"):
    return span(package, part, literal).paragraph_id


def first_run(package, part, literal="beta"):
    xml = package.xml(part)
    children = xml.element_children(paragraph(package, part, literal))
    return next(child for child in children if xml.qname(child) == (W, "r"))


def element(package, part, local, nth=0):
    xml = package.xml(part)
    return [node for node in xml.element_ids() if xml.qname(node) == (W, local)][nth]


def body(package):
    return element(package, MAIN, "body")


def table(package, part):
    return Table(package.xml(part), element(package, part, "tbl", -1))


def replace_range(package, part):
    span(package, part).replace("BETA")


def split_paragraph(package, part):
    split(package.xml(part), paragraph(package, part), 8)


def join_paragraphs(package, part):
    join_pair(package.xml(part), paragraph(package, part, "one"), paragraph(package, part, "plain"))


def replace_tracked(package, part):
    revisions_replace(story(package, part), span(package, part), "BETA", "Ann", DATE)


def format_tracked(package, part):
    properties = f'<w:rPr xmlns:w="{W}"><w:b/><w:i/></w:rPr>'.encode()
    revisions_format(story(package, part), first_run(package, part), properties, "Ann", DATE)


def apply_one(accept):
    """Accepts the tracked insertion, or rejects the format change."""

    def edit(package, part):
        revisions = revision_ids(story(package, part))
        revision_apply(package.xml(part), revisions[0 if accept else -1], accept)

    return edit


def apply_all(accept):
    return lambda package, part: revisions_apply(story(package, part), accept)


def apply_paragraph_style(package, part):
    style_get(package, "Custom").apply(package.xml(part), paragraph(package, part))


def apply_character_style(package, part):
    style_get(package, "Marked").apply(package.xml(part), first_run(package, part))


def add_style(package, part):
    centred = f'<w:jc xmlns:w="{W}" w:val="center"/>'.encode()
    style_add(package, "Added", "Added style", "paragraph", "Custom", [centred], [])


def add_numbering(package, part):
    numbering_add(package, [Level(), Level(format="lowerLetter")])


def apply_numbering(package, part):
    numbering_get(package, 1).apply(package.xml(part), paragraph(package, part), 0)


def restart_numbering(package, part):
    numbering_get(package, 1).restart(3)


def set_property(package, part):
    NativeProperties(package).set("subject", "Supply")


def remove_property(package, part):
    NativeProperties(package).remove("title")


def set_setting(name, value):
    return lambda package, part: NativeSettings(package).set(name, value)


def remove_setting(package, part):
    NativeSettings(package).remove("defaultTabStop")


def import_blocks(package, part):
    """Imports the list item, the styled paragraph and the table of a document without comments: into the header
    when it is the tree to fill, else into the body, which brings a style and a list into their parts."""
    source = Package(UNCOMMENTED)
    xml = source.xml(MAIN)
    blocks = [paragraph(source, MAIN), paragraph(source, MAIN, "under review"), element(source, MAIN, "tbl")]
    if part == HEADER:
        destination, parent = package.xml(HEADER), package.xml(HEADER).root
    else:
        destination, parent = package.xml(MAIN), body(package)
    import_content(source, [(xml, block) for block in blocks], package, destination, parent)


def add_comment(package, part):
    NativeComments(package).add(span(package, MAIN), "Why?", "Ann", "A", DATE)


def reply_comment(package, part):
    NativeComments(package).get(0).reply("Because.", "Bob", "B", DATE)


def resolve_comment(package, part):
    NativeComments(package).get(0).resolve()


def delete_comment(package, part):
    NativeComments(package).get(0).delete()


def add_footnote(package, part):
    NativeFootnotes(package).add(span(package, MAIN), [BLOCK])


def add_footnote_declaring(package, part):
    """A note whose paragraph binds a long namespace name of its own, which each of its elements carries."""
    block = BLOCK.replace(b"<w:p ", b'<w:p xmlns:x="urn:example:' + b"x" * 4000 + b'" ', 1)
    NativeFootnotes(package).add(span(package, MAIN), [block])


def create_footnote(package, part):
    NativeFootnotes(package).create([BLOCK])


def list_footnotes(package, part):
    NativeFootnotes(package).items()


def delete_footnote(package, part):
    NativeFootnotes(package).get(1).delete()


def add_bookmark(package, part):
    NativeBookmarks(story(package, part)).add(span(package, part), "added")


def remove_bookmark(package, part):
    NativeBookmarks(story(package, part)).find("kept").remove()


def add_hyperlink(target):
    return lambda package, part: NativeHyperlinks(package, story(package, part)).add(span(package, part), target)


def hyperlink(package, part):
    return NativeHyperlinks(package, story(package, part)).items()[0]


def retarget_hyperlink(package, part):
    hyperlink(package, part).target = LINK


def remove_hyperlink(package, part):
    hyperlink(package, part).remove()


def build_hyperlink(package, part):
    NativeHyperlinks(package, story(package, part)).build(LINK, [RUN])


def external_id(package, part):
    NativeHyperlinks(package, story(package, part)).external_id(LINK)


def add_table(package, part):
    xml = package.xml(part)
    parent = body(package) if part == MAIN else xml.root
    Table.add(xml, parent, [["a", "b"], ["c", "d"]], [2000, 2000])


def table_edit(name, *arguments):
    return lambda package, part: getattr(table(package, part), name)(*arguments)


def xml_edit(name, target, *arguments):
    """A method of `Xml` on the list item's paragraph (or the run, its text, its parent) and then `arguments`."""

    def edit(package, part):
        xml = package.xml(part)
        node = paragraph(package, part)
        node = {
            "paragraph": node,
            "run": first_run(package, part),
            "text": element(package, part, "t"),
            "parent": xml.parent(node),
        }[target]
        values = (argument(package, part) if callable(argument) else argument for argument in arguments)
        getattr(xml, name)(node, *values)

    return edit


PARAGRAPH = f'<w:p xmlns:w="{W}"><w:r><w:t>new</w:t></w:r></w:p>'.encode()


def attach_element(package, part):
    xml = package.xml(part)
    source = Xml(PARAGRAPH)
    xml.attach_element(xml.parent(paragraph(package, part)), source, source.root, 0)


def copy_to(package, part):
    xml = package.xml(part)
    source = Xml(PARAGRAPH)
    source.copy_to(source.root, xml, xml.parent(paragraph(package, part)), 0)


def move_to(package, part):
    xml = package.xml(part)
    node = paragraph(package, part)
    xml.move_to(node, xml, xml.parent(node), 0)


def typed_attribute(package, part):
    xml = package.xml(part)
    style = element(package, part, "pStyle")
    set_typed_attribute(xml, style, element_type(xml, style), "Val", "Custom")


def reorder(package, part):
    reorder_children(package.xml(part), paragraph(package, part), deep=True)


def replace_tree(package, part):
    package.xml(part).replace(f'<w:hdr xmlns:w="{W}"><w:p/></w:hdr>'.encode())


def add_part(package, part):
    package.add_part("/word/extra.xml", "application/xml", b"<extra/>")


def replace_part(package, part):
    package.replace_part(STYLES, package.read_part(STYLES))


def replace_through_handle(package, part):
    package.part(NUMBERING).replace(package.read_part(NUMBERING))


def remove_part(package, part):
    package.remove_part(COMMENTS)


def add_relationship(package, part):
    package.add_relationship(MAIN, f"{R}/hyperlink", LINK, "External")


def remove_relationship(package, part):
    package.remove_relationship(MAIN, "settings")


def set_content_type(package, part):
    package.set_content_type(SETTINGS, "application/xml")


def set_custom_xml(package, part):
    package.set_custom_xml("{6C3C8BC8-F283-45AE-878A-BAB7291924A1}", b"<data/>")


def add_image(package, part):
    package.part(part).add_image(png(2, 2))


def create_declared_part(package, part):
    declared_part(package, "FootnotesPart", create=True)


def add_header_part(package, part):
    add_declared_part(package, "HeaderPart")


# (name, edit, tree that is filled)
STORY_EDITS = [
    ("NativeRange.replace", replace_range, HEADER),
    ("split", split_paragraph, HEADER),
    ("join_pair", join_paragraphs, HEADER),
    ("revisions_replace", replace_tracked, HEADER),
    ("revisions_format", format_tracked, HEADER),
    ("revision_apply accept", apply_one(True), HEADER),
    ("revision_apply reject", apply_one(False), HEADER),
    ("revisions_apply accept", apply_all(True), HEADER),
    ("revisions_apply reject", apply_all(False), HEADER),
    ("Style.apply paragraph", apply_paragraph_style, HEADER),
    ("Style.apply character", apply_character_style, HEADER),
    ("NumberingInstance.apply", apply_numbering, HEADER),
    ("import_content", import_blocks, MAIN),
    ("import_content header", import_blocks, HEADER),
    ("import_content at the limit of the styles", import_blocks, STYLES),
    ("import_content at the limit of the numbering", import_blocks, NUMBERING),
    ("NativeComments.add", add_comment, MAIN),
    ("NativeComment.delete", delete_comment, MAIN),
    ("NativeFootnotes.add", add_footnote, MAIN),
    ("NativeBookmarks.add", add_bookmark, HEADER),
    ("NativeBookmark.remove", remove_bookmark, HEADER),
    ("NativeHyperlinks.add", add_hyperlink(LINK), HEADER),
    ("NativeHyperlinks.add anchor", add_hyperlink("#kept"), HEADER),
    ("NativeHyperlink.target", retarget_hyperlink, HEADER),
    ("NativeHyperlink.remove", remove_hyperlink, HEADER),
    ("Table.add", add_table, HEADER),
    ("Table.insert_row", table_edit("insert_row", 1, ["x", "y"]), HEADER),
    ("Table.insert_column", table_edit("insert_column", 1), HEADER),
    ("Table.delete_row", table_edit("delete_row", 0), HEADER),
    ("Table.delete_column", table_edit("delete_column", 0), HEADER),
    ("Xml.copy", xml_edit("copy", "paragraph", lambda p, part: p.xml(part).root, 0), HEADER),
    ("Xml.delete", xml_edit("delete", "run"), HEADER),
    ("Xml.rename", xml_edit("rename", "run", "urn:example:new", "r", "new"), HEADER),
    ("Xml.rename in scope", xml_edit("rename", "run", W, "r"), HEADER),
    ("Xml.set_text", xml_edit("set_text", "text", "changed"), HEADER),
    ("Xml.insert_pi", xml_edit("insert_pi", "paragraph", 0, "a", "b"), HEADER),
    ("Xml.move_node", xml_edit("move_node", "paragraph", lambda p, part: p.xml(part).root, 0), HEADER),
    ("Xml.insert_text", xml_edit("insert_text", "paragraph", 0, "x"), HEADER),
    ("Xml.insert_comment", xml_edit("insert_comment", "paragraph", 0, "x"), HEADER),
    ("Xml.set_attribute", xml_edit("set_attribute", "paragraph", W, "rsidR", "00AB"), HEADER),
    ("Xml.set_attribute prefix", xml_edit("set_attribute", "paragraph", "urn:example:a", "a", "v", "ea"), HEADER),
    ("Xml.remove_attribute", xml_edit("remove_attribute", "paragraph", W, "rsidR"), HEADER),
    ("Xml.set_attribute_ns", xml_edit("set_attribute_ns", "paragraph", "urn:example:b", "b", "v", "eb"), HEADER),
    ("Xml.declare_namespace", xml_edit("declare_namespace", "paragraph", "ec", "urn:example:c"), HEADER),
    ("Xml.declare_namespace parent", xml_edit("declare_namespace", "parent", "ed", "urn:example:d"), HEADER),
    ("Xml.attach_xml", xml_edit("attach_xml", "parent", PARAGRAPH, 0), HEADER),
    ("Xml.insert_xml", xml_edit("insert_xml", "parent", 0, PARAGRAPH), HEADER),
    ("Xml.replace_node", xml_edit("replace_node", "run", RUN), HEADER),
    ("Xml.replace", replace_tree, HEADER),
    ("Xml.attach_element", attach_element, HEADER),
    ("Xml.copy_to", copy_to, HEADER),
    ("Xml.move_to", move_to, HEADER),
    ("set_typed_attribute", typed_attribute, HEADER),
    ("reorder_children", reorder, HEADER),
]
PART_EDITS = [
    ("style_add", add_style, STYLES),
    ("numbering_add", add_numbering, NUMBERING),
    ("NumberingInstance.restart", restart_numbering, NUMBERING),
    ("NativeComments.add comments", add_comment, COMMENTS),
    ("NativeComment.reply", reply_comment, COMMENTS),
    ("NativeComment.reply main", reply_comment, MAIN),
    ("NativeComment.resolve", resolve_comment, COMMENTS),
    ("NativeComment.delete comments", delete_comment, COMMENTS),
    ("NativeFootnotes.create", create_footnote, MAIN),
    ("NativeFootnotes.add at the limit of the styles", add_footnote, STYLES),
    ("NativeFootnotes.create in a part", on(NOTED, create_footnote), FOOTNOTES),
    ("NativeFootnotes.add to a part", on(NOTED, add_footnote), FOOTNOTES),
    ("NativeFootnotes.add to a part, at the story's limit", on(NOTED, add_footnote), MAIN),
    ("NativeFootnotes.add of a note with a namespace", on(NOTED, add_footnote_declaring), FOOTNOTES),
    ("NativeFootnotes.items", on(NOTED, list_footnotes), FOOTNOTES),
    ("NativeFootnote.delete", on(NOTED, delete_footnote), FOOTNOTES),
    ("NativeComments.add with a new part", on(UNCOMMENTED, add_comment), MAIN),
    *(
        (f"NativeComments.add, linked, at the limit of {part}", on(LINKED, add_comment), part)
        for part in [MAIN, COMMENTS, *LINKAGE]
    ),
    ("NativeComment.reply, declaring the key's namespaces", on(FOREIGN, reply_comment), COMMENTS),
    ("NativeComment.reply, linked", on(LINKED, reply_comment), EXTENDED),
    ("NativeComment.reply, linked, at the limit of the durable ids", on(LINKED, reply_comment), IDS),
    ("NativeComment.resolve, linked", on(LINKED, resolve_comment), EXTENDED),
    ("NativeComment.delete, linked", on(LINKED, delete_comment), EXTENSIBLE),
    ("NativeSettings.set new", set_setting("characterSpacingControl", "doNotCompress"), SETTINGS),
    ("NativeSettings.set on", set_setting("trackRevisions", True), SETTINGS),
    ("NativeSettings.set existing", set_setting("defaultTabStop", "360"), SETTINGS),
    ("NativeSettings.remove", remove_setting, SETTINGS),
    ("NativeProperties.set", set_property, CORE),
    ("NativeProperties.remove", remove_property, CORE),
    ("Package.add_part", add_part, MAIN),
    ("Package.replace_part", replace_part, MAIN),
    ("Part.replace", replace_through_handle, MAIN),
    ("Package.remove_part", remove_part, MAIN),
    ("Package.add_relationship", add_relationship, MAIN),
    ("Package.remove_relationship", remove_relationship, MAIN),
    ("Package.set_content_type", set_content_type, MAIN),
    ("Package.set_custom_xml", set_custom_xml, MAIN),
    ("Part.add_image", add_image, MAIN),
    ("declared_part", create_declared_part, MAIN),
    ("add_declared_part", add_header_part, MAIN),
    ("NativeHyperlinks.build", build_hyperlink, HEADER),
    ("NativeHyperlinks.external_id", external_id, HEADER),
]
# The stories that both fixtures nest deep, and the edits that reach them.
DEPTH_EDITS = [case for case in STORY_EDITS if case[2] in (MAIN, HEADER)]

# Room enough for every edit but those that declare a namespace on a root, which each element then carries.
MOST_MARGIN = {"nodes": 256, "namespace": 1024}


def cases():
    for limit in ("nodes", "namespace"):
        for name, edit, part in STORY_EDITS + PART_EDITS:
            if limit == "namespace" and (part == CORE or part in LINKAGE):
                continue  # No filler that these parts allow; and the core properties have namespaces of their own.
            yield pytest.param(limit, edit, part, id=f"{limit}-{name}")
    for name, edit, part in DEPTH_EDITS:
        yield pytest.param("depth", edit, part, id=f"depth-{name}")


LIMIT_MESSAGES = {"nodes": NODE_LIMIT, "namespace": CONTEXT_LIMIT, "depth": DEPTH_LIMIT}


def done_at(limit, edit, part, margin, package=None):
    """Whether the edit is done at that margin. A refusal must be the limit's, and change nothing."""
    package = package or filled(limit, part, margin, getattr(edit, "fixture", PLAIN))[0]
    before = state(package)
    try:
        edit(package, part)
    except ValueError as error:
        assert (type(error), error.args) == (ValueError, (LIMIT_MESSAGES[limit],)), f"at a margin of {margin}"
        assert state(package) == before, f"refused with a change at a margin of {margin}"
        return False
    check_reopens(package, part)
    return True


@pytest.mark.parametrize(("limit", "edit", "part"), cases())
def test_an_edit_at_a_limit_is_refused_unchanged_until_it_fits(limit, edit, part):
    if limit == "depth":
        margins = DEPTH_MARGINS[part]
        first = next((margin for margin in margins if done_at(limit, edit, part, margin)), None)
        assert first is not None, f"still refused at a margin of {margins[-1]}"
        return
    if done_at(limit, edit, part, 0):
        return
    # The first margin at which the edit is done, by doubling and then halving.
    low, high = 1, 1
    while not done_at(limit, edit, part, high):
        assert high < MOST_MARGIN[limit], f"still refused at a margin of {high}"
        low, high = high + 1, min(2 * high + 1, MOST_MARGIN[limit])
    while low < high:
        middle = (low + high) // 2
        low, high = (low, middle) if done_at(limit, edit, part, middle) else (middle + 1, high)
    # Each margin under it, from one package, one less after each refusal: which must have taken no slot.
    package, narrow = filled(limit, part, high, getattr(edit, "fixture", PLAIN))
    last = narrow()
    for margin in reversed(range(high)):
        assert not done_at(limit, edit, part, margin, package)
        if margin > 0:
            taken = narrow()
            if limit == "nodes":
                assert taken == last + 1, f"a refusal at a margin of {margin} took a slot"
            last = taken


BIG = "v" * (2**20 + 1)  # One byte past the most that an attribute value or a namespace name may have.
HUGE = "n" * (2**25 + 1)  # One byte past the most that any one name or text may have.


def on_paragraph(call):
    """`call(xml, paragraph)` on the header's list item."""
    return lambda package: call(package.xml(HEADER), paragraph(package, HEADER))


def header_span(call):
    """`call(package, story, span)` on "beta" in the header."""
    return lambda package: call(package, story(package, HEADER), span(package, HEADER))


PAST_LIMITS = {
    "value": (on_paragraph(lambda xml, p: xml.set_attribute(p, W, "rsidR", BIG)), ATTRIBUTE_LIMIT),
    "namespace": (on_paragraph(lambda xml, p: xml.declare_namespace(p, "big", "urn:" + BIG)), NAMESPACE_NAME_LIMIT),
    "namespace of an attribute": (
        on_paragraph(lambda xml, p: xml.set_attribute_ns(p, "urn:" + BIG, "a", "v", "big")),
        NAMESPACE_NAME_LIMIT,
    ),
    "author": (header_span(lambda _, text, part: revisions_replace(text, part, "BETA", BIG, DATE)), ATTRIBUTE_LIMIT),
    "comment author": (lambda package: NativeComments(package).add(span(package, MAIN), "Why?", BIG), ATTRIBUTE_LIMIT),
    "bookmark": (header_span(lambda _, text, part: NativeBookmarks(text).add(part, BIG)), ATTRIBUTE_LIMIT),
    "style id": (lambda package: style_add(package, BIG, None, "paragraph", None, [], []), ATTRIBUTE_LIMIT),
    "style name": (lambda package: style_add(package, "Added", BIG, "paragraph", None, [], []), ATTRIBUTE_LIMIT),
    "anchor": (
        header_span(lambda package, text, part: NativeHyperlinks(package, text).add(part, "#" + BIG)),
        ATTRIBUTE_LIMIT,
    ),
    "instruction target": (on_paragraph(lambda xml, p: xml.insert_pi(p, 0, HUGE)), SIZE_LIMIT),
    "element name": (on_paragraph(lambda xml, p: xml.rename(p, W, HUGE)), SIZE_LIMIT),
    "attribute name": (on_paragraph(lambda xml, p: xml.set_attribute(p, "", HUGE, "v")), SIZE_LIMIT),
    "prefix": (on_paragraph(lambda xml, p: xml.set_attribute(p, "urn:example:a", "a", "v", HUGE)), SIZE_LIMIT),
}


@pytest.mark.parametrize(("edit", "message"), PAST_LIMITS.values(), ids=PAST_LIMITS.keys())
def test_a_value_past_its_limit_is_refused_unchanged(edit, message):
    package = Package(PLAIN)
    before = state(package)
    with refused(ValueError, message):
        edit(package)
    assert state(package) == before


HUNDRED_PARAGRAPHS = word("w:document", "<w:body>" + "<w:p><w:r><w:t>clause</w:t></w:r></w:p>" * 100 + "</w:body>")
NEAR_BIG = "u" * (2**20 - 8)  # With "urn:", short of the 1 MiB that a namespace name may have.


WIDE = "p" * (2**20 - 8)
ROOT_BINDINGS = {
    "declare_namespace": lambda xml: xml.declare_namespace(xml.root, "big", "urn:" + NEAR_BIG),
    "set_attribute_ns": lambda xml: xml.set_attribute_ns(xml.root, "urn:" + NEAR_BIG, "a", "v", "big"),
    "set_attribute prefix": lambda xml: xml.set_attribute(xml.root, "urn:example:a", "a", "v", WIDE),
    "rename prefix": lambda xml: xml.rename(xml.root, W, "document", WIDE),
}


@pytest.mark.parametrize("edit", ROOT_BINDINGS.values(), ids=ROOT_BINDINGS.keys())
def test_a_binding_that_every_element_would_carry_past_the_namespace_limit_is_refused_unchanged(edit):
    package = Package(zipped(unzipped(PLAIN) | {MAIN[1:]: HUNDRED_PARAGRAPHS}))
    xml = package.xml(MAIN)
    before = state(package)
    with refused(ValueError, CONTEXT_LIMIT):
        edit(xml)
    assert state(package) == before
    check_reopens(package, MAIN)
