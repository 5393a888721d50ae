"""Runs the fuzz targets side by side, at most JOBS at once (all of them when it is not given):
run.py BUILD_FOLDER SECONDS [JOBS].

For each target, BUILD_FOLDER/runs/<target> keeps the seeds, the inputs learnt so far, the log and any finding.
"""

import collections
import pathlib
import re
import subprocess
import sys

import seeds

HERE = pathlib.Path(__file__).parent

TARGETS = {
    "xml": (seeds.xml_seeds, [f"-dict={HERE / 'xml.dict'}", "-max_len=8192"]),
    "archive": (seeds.archive_seeds, [f"-dict={HERE / 'archive.dict'}", "-max_len=32768"]),
    "word": (seeds.word_seeds, [f"-max_len={seeds.MAX_FLAT_BYTES}"]),
}
COMMON = ["-timeout=25", "-rss_limit_mb=2048", "-malloc_limit_mb=512", "-entropic_scale_per_exec_time=1"]


def start(build, name, seconds):
    make_seeds, options = TARGETS[name]
    folder = build / "runs" / name
    for subfolder in ("seeds", "learnt"):
        (folder / subfolder).mkdir(parents=True, exist_ok=True)
    for number, seed in enumerate(make_seeds()):
        (folder / "seeds" / str(number)).write_bytes(seed)
    command = [build / "fuzz" / name, folder / "learnt", folder / "seeds", f"-artifact_prefix={folder}/"]
    with open(folder / "log", "w") as log:
        return subprocess.Popen([*command, *options, *COMMON, f"-max_total_time={seconds}"], stderr=log)


def report(build, name, status):
    """Prints the last line of progress, and whatever follows it after a failure."""
    lines = (build / "runs" / name / "log").read_text(errors="replace").splitlines()
    last = max((number for number, line in enumerate(lines) if re.match(r"#\d+\t", line)), default=0)
    print(f"{name}:", "\n".join(lines[last:]) if status else lines[last])


def main(build, seconds, jobs=len(TARGETS)):
    """Starts a target whenever fewer than `jobs` run, and reports each in the order of TARGETS."""
    waiting = list(TARGETS)
    running = collections.deque()
    failed = False
    while waiting or running:
        while waiting and len(running) < jobs:
            name = waiting.pop(0)
            running.append((name, start(build, name, seconds)))
        name, process = running.popleft()
        status = process.wait()
        report(build, name, status)
        failed |= status != 0
    return failed


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1]), *map(int, sys.argv[2:4])))
