from harness import scaling
from support.images import png
from support.importing import blocks_of, end, picture, start, style_chain, styled
from support.markup import element_at
from support.packages import MAIN, docx, relationship
from support.word import paragraph, table

from tavix._core import Package, import_content


def into_its_twin(archive, select=blocks_of):
    """Imports a document into the start of a copy of itself, where every name and id is taken."""
    source = Package(archive)
    blocks = select(source)

    def setup():
        destination = Package(archive)
        main = destination.xml(MAIN)
        return destination, main, element_at(main, "w:body")

    return (lambda target: import_content(source, blocks, *target, 0)), setup


def bookmarks(count):
    def block(i):
        return paragraph(
            start(i, f"A_name_that_has_to_be_cut_short_{i}"), "Text", end(i), attributes=f'w14:paraId="{i:08X}"'
        )

    return into_its_twin(docx("".join(map(block, range(1, count + 1)))))


def pictures(count):
    body = "".join(paragraph(picture(f"p{i}", i), f'<w:hyperlink r:id="h{i}"/>') for i in range(count))
    images = [relationship(f"p{i}", "image", f"media/{i}.png") for i in range(count)]
    links = [relationship(f"h{i}", "hyperlink", f"https://example.com/{i}", "External") for i in range(count)]
    return into_its_twin(docx(body, related=images + links, extra={f"word/media/{i}.png": png() for i in range(count)}))


def styles(count):
    return into_its_twin(docx(styled("S0"), styles=style_chain(count)))


def cells(count):
    def paragraphs(package):
        main = package.xml(MAIN)
        return [(main, id) for id in main.element_ids() if main.qname(id)[1] == "p"]

    return into_its_twin(docx(table(*[["Cell"]] * count)), paragraphs)


def rows():
    yield scaling("Import 5,000 paragraphs with ids and bookmarks", bookmarks, 5000)
    yield scaling("Import 500 pictures and links", pictures, 500)
    yield scaling("Import a chain of 3,000 styles", styles, 3000)
    yield scaling("Import the paragraphs of 5,000 table rows", cells, 5000)
