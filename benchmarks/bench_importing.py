import pathlib

from harness import Row, best_times, peak_memory, scaling
from support.definitions import abstract_num, lvl, num, num_pr, numbering, style, val
from support.definitions import styles as styles_part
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


CLAUSES = 10


def clause_library():
    """Clauses of two paragraphs each: a numbered heading that holds a bookmark, and styled text."""

    def clause(i):
        heading = paragraph(
            start(i, f"Clause_{i}"),
            f"Clause {i}",
            end(i),
            properties=val("pStyle", "Heading") + num_pr(1),
            attributes=f'w14:paraId="{2 * i + 1:08X}"',
        )
        text = paragraph("The parties agree.", properties=val("pStyle", "Body"), attributes=f'w14:paraId="{2 * i + 2:08X}"')
        return heading + text

    source = Package(
        docx(
            "".join(map(clause, range(CLAUSES))),
            styles=styles_part(style("Heading", val("next", "Body")), style("Body")),
            numbering=numbering(abstract_num(0, lvl(0, val("nsid", "0000000A") + val("start", 1))), num(1)),
        )
    )
    blocks = blocks_of(source)
    return source, [blocks[2 * i : 2 * i + 2] for i in range(CLAUSES)]


def contract(paragraphs):
    destination = Package(docx("".join(paragraph(f"Recital {i}") for i in range(paragraphs)) + "<w:sectPr/>"))
    main = destination.xml(MAIN)
    return destination, main, element_at(main, "w:body")


def assembling(count):
    """A contract put together one clause at a time, each clause bringing its styles, list and bookmark again."""
    source, clauses = clause_library()

    def work(target):
        for i in range(count):
            import_content(source, clauses[i % CLAUSES], *target)

    return work, lambda: contract(0)


def importing_into_contracts(large, small, calls):
    """One clause at a time into a contract of `large` paragraphs against one of `small`."""
    source, clauses = clause_library()

    def job(paragraphs):
        def setup():
            target = contract(paragraphs)
            for clause in clauses[:2]:  # The destination is walked the first time, and indexed the second.
                import_content(source, clause, *target)
            return target

        return (lambda target: [import_content(source, clauses[i % CLAUSES], *target) for i in range(calls)]), setup

    times = best_times(job(large), job(small))
    return Row(f"{calls} clauses into a contract of {large:,} paragraphs", f"the same into {small:,}", *times, 2)


def memory_of_indexes(paragraphs, definitions):
    """What the indexes of a contract take, against what its trees take."""
    archive = docx(
        "".join(paragraph(f"Recital {i}", attributes=f'w14:paraId="{i + 1:08X}"') for i in range(paragraphs)),
        styles=styles_part(*(style(f"S{i}") for i in range(definitions))),
        numbering=numbering(*map(abstract_num, range(definitions)), *(num(i + 1, i) for i in range(definitions))),
    )
    opened = f"""
import sys
sys.path[:0] = {[str(pathlib.Path(__file__).parent)]!r}
from bench_importing import clause_library, element_at, MAIN
from tavix._core import Package, import_content
source, clauses = clause_library()
warm = Package.new()  # Reads the schema model, which every process reads once.
import_content(source, clauses[0], warm, warm.xml(MAIN), element_at(warm.xml(MAIN), 'w:body'))
package = Package(data)"""
    trees = "trees = [package.xml(part) for part in (MAIN, '/word/styles.xml', '/word/numbering.xml')]"
    into = "import_content(source, clauses[0], package, trees[0], element_at(trees[0], 'w:body'))"
    indexes = peak_memory(f"{opened}\n{trees}\n{into}", into, archive)
    own = peak_memory(opened, trees, archive)
    name = f"Indexes of {paragraphs:,} paragraphs, {definitions:,} styles and lists"
    return Row(name, "the trees' own", indexes, own, None, "MiB")


def rows():
    yield scaling("Import 5,000 paragraphs with ids and bookmarks", bookmarks, 5000)
    yield scaling("Import 500 pictures and links", pictures, 500)
    yield scaling("Import a chain of 3,000 styles", styles, 3000)
    yield scaling("Import the paragraphs of 5,000 table rows", cells, 5000)
    yield scaling("Assemble a contract of 400 clauses, one import each", assembling, 400, target=5)
    yield importing_into_contracts(16000, 1000, 20)
    yield memory_of_indexes(16000, 4000)
