"""Measuring. Every figure is a ratio of two things measured in the same run, so it means the same on any machine."""

import ctypes
import dataclasses
import gc
import math
import subprocess
import sys
import time

SCALING_TARGET = 6


@dataclasses.dataclass(frozen=True)
class Row:
    """One line of the table: `ours` over `theirs` should not exceed `target`."""

    name: str
    peer: str
    ours: float
    theirs: float
    target: float | None
    unit: str = "ms"

    @property
    def ratio(self):
        return self.ours / self.theirs

    @property
    def missed(self):
        return self.target is not None and self.ratio > self.target


def time_once(work, setup=None, tidy=True):
    """The milliseconds of CPU time for `work()`, or for `work(setup())` without the set-up. Unless `tidy` is
    false, the heap is tidied up first; otherwise `work` meets it as the set-up left it."""
    arguments = (setup(),) if setup else ()
    if tidy:
        gc.collect()
        # Every job pays for the memory it touches, and none for tidying up after the job before it. Otherwise
        # the allocator hands small jobs warm pages and large ones fresh pages.
        ctypes.CDLL(None).malloc_trim(0)
    start = time.process_time()
    result = work(*arguments)  # Kept, so that it is freed after the clock has stopped.
    elapsed = time.process_time() - start
    del result
    return elapsed * 1000


def best_times(*jobs, rounds=7, tidy=True):
    """The least time of each job: a function, or a pair (work, setup). They take turns, to meet the same noise."""
    best = [math.inf] * len(jobs)
    for _ in range(rounds):
        for index, job in enumerate(jobs):
            work, setup = job if isinstance(job, tuple) else (job, None)
            best[index] = min(best[index], time_once(work, setup, tidy))
    return best


def versus(name, ours, peer, theirs, target, rounds=7, tidy=True):
    """Our job against a peer's."""
    return Row(name, peer, *best_times(ours, theirs, rounds=rounds, tidy=tidy), target)


def scaling(name, job_of_size, size, rounds=7, target=SCALING_TARGET):
    """The job that `job_of_size(size)` gives, against itself at a quarter of the size."""
    times = best_times(job_of_size(size), job_of_size(size // 4), rounds=rounds)
    return Row(name, "a quarter of the size", *times, target)


def in_fresh_process(code, data=b""):
    """The number that `code` prints in an interpreter of its own, with `data` as its standard input."""
    return float(
        subprocess.run([sys.executable, "-P", "-c", code], input=data, stdout=subprocess.PIPE, check=True).stdout
    )


def versus_fresh(name, ours, peer, theirs, target, data=b"", rounds=5):
    """Our code against a peer's, each a pair of statements (set-up, work) run once in a fresh process that sees
    `data`; only `work` is timed. The processes take turns, and each side's least time counts."""
    code = """
import sys, time
data = sys.stdin.buffer.read()
{}
start = time.process_time()
result = {}
print((time.process_time() - start) * 1000)
"""
    best = [math.inf, math.inf]
    for _ in range(rounds):
        for index, (setup, work) in enumerate((ours, theirs)):
            best[index] = min(best[index], in_fresh_process(code.format(setup, work), data))
    return Row(name, peer, *best, target)


def peak_memory(setup, work, data=b""):
    """The mebibytes by which the code `work` raises the peak of a fresh process that ran `setup`. Both see `data`."""
    code = f"""
import ctypes, pathlib, re, sys
def kibibytes(field):
    return int(re.search(field + r":\\s*(\\d+)", pathlib.Path("/proc/self/status").read_text())[1])
data = sys.stdin.buffer.read()
{setup}
ctypes.CDLL(None).malloc_trim(0)
pathlib.Path("/proc/self/clear_refs").write_text("5")  # Resets the peak.
before = kibibytes("VmRSS")
{work}
print((kibibytes("VmHWM") - before) / 1024)
"""
    return in_fresh_process(code, data)
