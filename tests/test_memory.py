"""A process that does the same job over and over stays the same size."""

import ctypes
import gc
import json
import os
import subprocess
import sys

import pytest
from support import showcase
from support.packages import main_story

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


if __name__ == "__main__":
    print(json.dumps(growth()))
