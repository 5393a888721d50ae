"""A document that uses every feature, and its redline, made through the module alone."""

from support import images, word
from support.markup import markup
from support.packages import MAIN, main_story

from tavix import _core
from tavix._core import Package

DATE = "2026-01-02T03:04:05Z"
ADDRESS = "https://example.com/terms?a=1&b=2"


def append(package, *content):
    """Adds a paragraph to the body, and returns the tree and the paragraph."""
    xml = package.xml(MAIN)
    return xml, xml.attach_xml(xml.element_children(xml.root)[0], markup(word.paragraph(*content)))


def _annex():
    package = Package.new()
    block = append(package, "Imported annex")
    _core.style_add(package, "Annex", None, "paragraph", None, [], [markup("<w:i/>")]).apply(*block)
    _core.numbering_add(package, [_core.Level("upperLetter")]).apply(*block)
    return package, [block]


def _add_header(package):
    header = _core.add_declared_part(package, "HeaderPart")
    header.xml.replace(markup(f"<w:hdr>{word.paragraph('Confidential')}</w:hdr>"))
    reference = f'<w:headerReference w:type="default" r:id="{package.relationship_id(MAIN, header.uri)}"/>'
    xml = package.xml(MAIN)
    xml.attach_xml(xml.element_children(xml.root)[0], markup(f"<w:sectPr>{reference}</w:sectPr>"))


def agreement():
    """Every feature but tracked changes."""
    package = Package.new()
    story, xml = main_story(package), package.xml(MAIN)
    body = xml.element_children(xml.root)[0]

    _core.style_add(package, "Title", None, "paragraph", None, [], [markup("<w:b/>")]).apply(
        *append(package, "Agreement 合同 😀")
    )
    clauses = _core.numbering_add(package, [_core.Level(), _core.Level("lowerLetter", "(%2)")])
    clauses.apply(*append(package, "The buyer pays within thirty days."))
    clauses.apply(*append(package, "Late payment bears interest."), level=1)
    clauses.restart(7).apply(*append(package, "The <usual> terms & conditions apply."))
    append(package, "Signed: here")
    story.find(" here").replace("\tAnn\vBob\nWitnessed by nobody")

    table = _core.Table.add(xml, body, [["Item", "Price"], ["Spare", "0"]], [3000, 3000])
    table.insert_row(2, ["Widget", "100"])
    table.delete_row(1)
    table.insert_column(1)
    table.delete_column(1)

    period = _core.NativeBookmarks(story).add(story.find("Late payment"), _core.bookmark_name("late payment"))
    for piece, text in (period.reference(), "See "), (_core.field("AUTHOR", "Ann"), "Drafted by "):
        piece.copy_to(piece.root, *append(package, text), 1)
    _core.NativeHyperlinks(package, story).add(story.find("terms & conditions"), ADDRESS)
    picture = package.part(MAIN).add_image(images.png(40, 20), description="A seal")
    picture.copy_to(picture.root, xml, xml.element_children(append(package, "<w:r/>")[1])[0], 0)
    _core.import_content(*_annex(), package, xml, body)
    _add_header(package)

    comments, notes = _core.NativeComments(package), _core.NativeFootnotes(package)
    comments.add(story.find("buyer"), "Which one?\nName it.", "Ann", "A", DATE).reply("Birch.", "Bob", "B", DATE)
    comments.add(story.find("Widget"), "Checked.", "Cy", "C", DATE).resolve()
    comments.add(story.find("Price"), "Withdrawn.", "Cy").delete()
    notes.add(story.find("interest."), [markup(word.paragraph("At 4% a year."))])
    notes.add(story.find("Item"), [markup(word.paragraph("Withdrawn."))]).delete()

    _core.NativeProperties(package).set("title", "Sale of widgets")
    _core.NativeSettings(package).set("trackRevisions", True)
    package.set_custom_xml("{11111111-2222-3333-4444-555555555555}", b"<deal>42</deal>")
    return package


def reviewed(original):
    """A copy of `agreement()` with tracked changes."""
    package = Package(original.bytes())
    story = main_story(package)
    _core.revisions_replace(story, story.find("thirty"), "ten", "Ann", DATE)
    _core.revisions_replace(story, story.find(" by nobody"), "\nby Cy", "Bob", DATE)
    _core.revisions_replace(story, story.find("100"), "120", "Bob", DATE)
    run = story.xml.element_children(story.find("Signed:").paragraph_id)[0]
    _core.revisions_format(story, run, markup("<w:rPr><w:b/></w:rPr>"), "Cy", DATE)
    return package


def redline(original):
    """The changes of `reviewed`, as a comparison finds them."""
    revised = reviewed(original)
    _core.revisions_apply(main_story(revised), True)
    return _core.compare(original, revised, "Dee", DATE)
