import docx
from harness import scaling, versus
from support import corpus, word

from tavix._core import NativeStory, Xml


def clauses(count):
    return word.paragraph("The parties ", word.run("agree", "<w:b/>"), " as follows.", properties="<w:jc/>") * count


def reading(count):
    story = word.story(clauses(count))
    return lambda: story.text


def replacing_all(markup, text):
    def whole_range():
        story = word.story(markup)
        return story.range(0, len(story.text))

    return lambda span: span.replace(text), whole_range


def rows():
    xml = Xml(corpus.xml_parts(corpus.LARGEST)["word/document.xml"])
    story, peer = NativeStory(xml, xml.root), docx.Document(str(corpus.LARGEST))
    yield versus(
        "Text of the largest document",
        lambda: story.text,
        "python-docx",
        lambda: [each.text for each in peer.paragraphs],
        0.1,
    )
    yield scaling("Text of 5,000 paragraphs", reading, 5000, rounds=25)
    yield scaling("Replace 5,000 paragraphs", lambda count: replacing_all(clauses(count), "x"), 5000)
    yield scaling(
        "Replace 5,000 paragraphs of one cell", lambda count: replacing_all(word.table([clauses(count)]), "x"), 5000
    )
    yield scaling(
        "Replace 5,000 fields of one paragraph",
        lambda count: replacing_all(word.paragraph(word.simple_field("PAGE", "1") * count), "x"),
        5000,
    )
    yield scaling("Insert 5,000 paragraphs", lambda count: replacing_all(clauses(1), "A new clause.\n" * count), 5000)
