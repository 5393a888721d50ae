"""What the indexes that a tree keeps between calls cost in memory, against the tree itself."""

from harness import Row, peak_memory
from support import corpus

OPENED = """
from tavix._core import NativeBookmarks, NativeHyperlinks, NativeStory, Package, element_type, revisions_format
package = Package(data)
xml = package.xml(package.main_part)
story = NativeStory(xml, xml.root)
body = xml.element_children(xml.root)[0]
# The schema model, which the process reads once, and the tree's own memory, which grows with its first edits:
# the node array doubles, the relationships are read.
element_type(xml, body)
xml.insert_xml(body, 0, b'<w:p xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"/>')
NativeHyperlinks(package, story).add(story.find("2"), "https://example.com/zero")
"""

# Calls that each build what they keep: the rows of the story, the w:id values and bookmark names, the schema
# order of the body's children, the ids of revisions, the targets of relationships and the uses of each value.
INDEXED = """
story.find("no such text")
NativeBookmarks(story).find("no such bookmark")
xml.attach_xml(body, b'<w:p xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"/>')
revisions_format(story, xml.element_children(body)[0], b'<w:pPr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"/>', "Ann")
link = NativeHyperlinks(package, story).add(story.find("1"), "https://example.com/first")
link.target = "https://example.com/second"
"""


def rows():
    data = corpus.LARGEST.read_bytes()
    theirs = peak_memory("from tavix._core import Package\npackage = Package(data)", "package.xml(package.main_part)", data)
    ours = peak_memory(OPENED, INDEXED, data)
    yield Row("Memory the indexes keep for the largest main part", "its tree", ours, theirs, 0.5, "MiB")
