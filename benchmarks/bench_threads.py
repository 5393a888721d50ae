"""How the calls that release the interpreter lock scale over threads, and what the whole job takes in memory."""

import concurrent.futures
import functools
import math
import time

from harness import Row, peak_memory
from support import corpus, word
from support.packages import MAIN, docx, main_story

from tavix._core import Package, compare, import_content, revisions_apply, revisions_replace, validate_package

THREADS = 4
CLAUSES = [f"Clause {number}: the supplier shall deliver the goods within thirty days." for number in range(5000)]
ORIGINAL = docx(word.blocks(*CLAUSES))
REVISED = docx(word.blocks(*(clause.replace("thirty", "ten") for clause in CLAUSES)))


def loaded(data):
    package = Package(data)
    package.xml(MAIN)
    return package


def body_of(package):
    xml = package.xml(MAIN)
    return xml, xml.element_children(xml.root)[0]


def reading():
    story = main_story(Package(ORIGINAL))
    return lambda: [story.find("Clause 4999") for _ in range(20)]


def tracking():
    story = main_story(Package(ORIGINAL))
    return functools.partial(revisions_replace, story, story.range(0, 0), "\n".join(CLAUSES), "Ann")


def accepting():
    return functools.partial(revisions_apply, main_story(comparing()()), True)


def importing():
    source, destination = Package(ORIGINAL), Package.new()
    xml, body = body_of(source)
    blocks = [(xml, block) for block in xml.element_children(body)]
    return functools.partial(import_content, source, blocks, destination, *body_of(destination))


def comparing():
    return functools.partial(compare, loaded(ORIGINAL), loaded(REVISED), "Ann")


def validating():
    return functools.partial(validate_package, loaded(corpus.LARGEST.read_bytes()))


def saving():
    return comparing()().bytes


def wall_time(pool, prepare):
    """The milliseconds that `pool` takes over one job for each of THREADS, all on documents of their own."""
    jobs = [prepare() for _ in range(THREADS)]
    start = time.perf_counter()
    running = [pool.submit(job) for job in jobs]  # Their results are freed after the clock has stopped.
    for job in running:
        job.result()
    return (time.perf_counter() - start) * 1000


def threaded(name, prepare, rounds=7):
    """The threads outlast the rounds, so that what each sets up once does not count."""
    many = one = math.inf
    with concurrent.futures.ThreadPoolExecutor(THREADS) as pool, concurrent.futures.ThreadPoolExecutor(1) as single:
        for _ in range(rounds):
            many, one = min(many, wall_time(pool, prepare)), min(one, wall_time(single, prepare))
    return Row(f"{name}, {THREADS} documents on {THREADS} threads", "one thread, in wall time", many, one, None)


OUR_JOB = """
package = Package(data)
xml = package.xml(package.main_part)
story = NativeStory(xml, xml.root)
text = story.text
story.range(0, 0).replace("Draft")
saved = package.bytes()
"""

PEER_JOB = """
document = docx.Document(io.BytesIO(data))
text = "\\n".join(paragraph.text for paragraph in document.paragraphs)
document.paragraphs[0].add_run("Draft")
document.save(io.BytesIO())
"""


def rows():
    yield threaded("Search", reading)
    yield threaded("Track changes", tracking)
    yield threaded("Accept changes", accepting)
    yield threaded("Import", importing)
    yield threaded("Compare", comparing)
    yield threaded("Validate", validating)
    yield threaded("Save", saving)

    data = corpus.LARGEST.read_bytes()
    ours = peak_memory("from tavix._core import NativeStory, Package", OUR_JOB, data)
    theirs = peak_memory("import io, docx", PEER_JOB, data)
    yield Row("Peak memory to open, read, edit and save the largest document", "python-docx", ours, theirs, None, "MiB")
