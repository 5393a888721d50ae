"""A process that does the same job over and over stays the same size."""

import ctypes
import gc
import json
import os
import pathlib
import subprocess
import sys

import pytest
from lxml import etree
from support import showcase, word
from support.packages import (
    MAIN,
    RELATIONSHIPS,
    document_entries,
    main_story,
    package_of,
    relationships,
    unzipped,
    zipped,
)

from tavix import _core

REPEATS = 1000


class MallocInfo(ctypes.Structure):
    _fields_ = [
        (name, ctypes.c_size_t)
        for name in "arena ordblks smblks hblks hblkhd usmblks fsmblks uordblks fordblks keepcost".split()
    ]


def heap_in_use():
    """The bytes that are allocated and not yet freed, by the count of a sanitizer's allocator or else of glibc's."""
    process = ctypes.CDLL(None)
    if count := getattr(process, "__sanitizer_get_current_allocated_bytes", None):
        count.restype = ctypes.c_size_t
        return count()
    process.mallinfo2.restype = MallocInfo
    info = process.mallinfo2()
    return info.uordblks + info.hblkhd


def whole_job(data):
    redline = showcase.redline(showcase.agreement())
    _core.validate_package(redline)
    package = _core.Package(redline.bytes())
    story = main_story(package)
    assert story.find("no such text") is None and story.xml.is_element(story.element_id)
    assert package.relationships(package.main_part) and _core.package_stories(package)
    assert [_core.revision_info(story.xml, revision) for revision in _core.revision_ids(story)]
    for kind, refused in [
        (ValueError, lambda: _core.Package(data)),
        (TypeError, lambda: _core.style_add(package, "New", None, "paragraph", None, [data], [data, None])),
        (KeyError, lambda: package.part("/no/such/part.xml")),
        (NotImplementedError, lambda: _core.compare(package, package, "Ann")),
    ]:
        with pytest.raises(kind):
            refused()


def growth():
    """By how much the heap and some counts of references grow over REPEATS jobs, once every cache is filled."""
    data = b"<no-archive/>"
    classes = [value for value in vars(_core).values() if isinstance(value, type)]
    watched = [data, None, True, False, ValueError, TypeError, KeyError, NotImplementedError, *classes]

    def measure_after(repeats):
        for _ in range(repeats):
            whole_job(data)
        gc.collect()
        return {"heap": heap_in_use(), **{repr(value): sys.getrefcount(value) for value in watched}}

    before, after = measure_after(50), measure_after(REPEATS)
    return {name: after[name] - before[name] for name in before}


def test_repeating_the_whole_job_leaks_neither_memory_nor_references():
    # Python's objects go on the heap too, and glibc keeps no freed blocks that it would count as in use.
    exact = {"PYTHONMALLOC": "malloc", "GLIBC_TUNABLES": "glibc.malloc.tcache_count=0"}
    # Recording a stack for each block would make AddressSanitizer several times slower.
    quick = {"ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":malloc_context_size=0:quarantine_size_mb=1"}
    child = subprocess.run(
        [sys.executable, __file__], env=os.environ | exact | quick, stdout=subprocess.PIPE, check=True
    )
    references = json.loads(child.stdout)
    # The least leak is one block, of 32 bytes in glibc, or one reference for each job.
    assert references.pop("heap") < 16 * REPEATS
    assert {name: change for name, change in references.items() if abs(change) >= REPEATS / 2} == {}


def test_an_open_package_keeps_its_metadata_parsed_not_inflated():
    # Each part inflates to 200 KiB of white space, 200 MiB in all, from an archive of about 400 KiB.
    entries = document_entries()
    for name in ["document", *(f"p{i}" for i in range(999))]:
        entries[f"word/_rels/{name}.xml.rels"] = relationships() + " " * (200 << 10)
    data = zipped(entries)
    size, before = len(data), heap_in_use()
    package = _core.Package(data)
    assert heap_in_use() - before < 5 * size

    # A part that changes is read again from the archive.
    id = package.add_relationship(MAIN, "http://example.com/link", "https://example.com/", "External")
    saved = unzipped(package.bytes())
    assert saved["word/_rels/p7.xml.rels"] == entries["word/_rels/p7.xml.rels"].encode()
    edited = saved["word/_rels/document.xml.rels"]
    assert edited.endswith(b" " * (200 << 10))
    assert etree.fromstring(edited.strip()).find(f"{{{RELATIONSHIPS}}}Relationship").get("Id") == id


def memory_in_use():
    """A sanitizer's count of allocated bytes, which sees the blocks of trees; else the resident bytes, since trees
    map their blocks themselves. A sanitizer keeps freed memory resident for a while."""
    if getattr(ctypes.CDLL(None), "__sanitizer_get_current_allocated_bytes", None):
        return heap_in_use()
    return int(pathlib.Path("/proc/self/statm").read_text().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def test_a_long_edit_session_reuses_what_its_edits_free():
    tree = _core.Xml(b"<a><b>x</b></a>")
    [b] = tree.element_children(tree.root)

    def session():
        # Texts of every size up to a few KiB, so that each edit frees a piece that the next may not fit.
        for number in range(20_000):
            tree.set_text(b, "text " * (1 + number % 600))

    session()
    before = memory_in_use()
    session()
    session()
    # Kept, the pieces of each session would come to about 30 MiB.
    assert memory_in_use() - before < 4 << 20


@pytest.mark.skipif(
    hasattr(ctypes.CDLL(None), "__sanitizer_get_current_allocated_bytes"),
    reason="under a sanitizer the slots of deleted nodes take their memory from the shared heap too",
)
def test_what_the_indexes_keep_of_a_deleted_table_is_freed():
    package = package_of(word.blocks("Intro"))
    xml = package.xml(MAIN)
    body = xml.element_children(xml.root)[0]

    def read_every_cell_then_delete():
        table = _core.Table.add(xml, body, [[f"cell {number}"] for number in range(100)], [2000])
        for row in range(100):
            for cell in table.cells(row):
                story = _core.NativeStory(xml, cell)
                # Counting from the end reads the whole cell, which keeps its rows from then on.
                assert story.find("cell", -10).start == 0
        xml.delete(table.node_id)

    for _ in range(5):
        read_every_cell_then_delete()
    gc.collect()
    before = heap_in_use()
    for _ in range(20):
        read_every_cell_then_delete()
    gc.collect()
    # Kept, the rows of the 2,000 cells that are gone would take more than 1 MiB.
    assert heap_in_use() - before < 256 << 10


SMALL_TREES = """
import ctypes, gc, os, pathlib
from tavix import _core

def resident():
    return int(pathlib.Path("/proc/self/statm").read_text().split()[1]) * os.sysconf("SC_PAGE_SIZE")

before = resident()
# Texts of up to 6000 bytes, so that the trees take pieces of every size.
trees = [_core.Xml(b"<a>%s</a>" % (b"x" * (number % 61 * 100))) for number in range(60_000)]
held = resident()
del trees
gc.collect()
# glibc keeps what Python and the trees' other objects freed unless told to give it back; that is not ours to test.
ctypes.CDLL(None).malloc_trim(0)
print(before >> 20, held >> 20, resident() >> 20)
"""


@pytest.mark.skipif(
    hasattr(ctypes.CDLL(None), "__sanitizer_get_current_allocated_bytes"),
    reason="under a sanitizer trees take their memory from the shared heap, not from the module's own blocks",
)
def test_dropping_many_small_trees_gives_their_memory_back():
    child = subprocess.run([sys.executable, "-P", "-c", SMALL_TREES], capture_output=True, text=True, check=True)
    before, held, after = map(int, child.stdout.split())
    kept = 256  # MiB: what the module keeps for reuse at most, some of it warm.
    assert held - before > 2 * kept
    assert after - before < kept + 32


if __name__ == "__main__":
    print(json.dumps(growth()))
