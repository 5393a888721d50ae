"""Prints the rows of every bench_<name>.py here, or of the names given, as one Markdown table."""

import importlib
import pathlib
import sys

from support import corpus


def cells(row):
    target = "" if row.target is None else f"{row.target:g}{' MISSED' if row.missed else ''}"
    return row.name, f"{row.ours:.1f} {row.unit}", row.peer, f"{row.theirs:.1f} {row.unit}", f"{row.ratio:.3g}", target


def print_line(*texts):
    print("| {:<64} | {:>10} | {:<28} | {:>10} | {:>7} | {:<11} |".format(*texts), flush=True)


def main(names):
    if not corpus.PRESENT:
        sys.exit(corpus.MISSING)
    available = sorted(path.stem for path in pathlib.Path(__file__).parent.glob("bench_*.py"))
    print_line("Workload", "tavix", "Against", "Its figure", "Ratio", "At most")
    print_line("---", "---:", "---", "---:", "---:", "---")
    for module in [f"bench_{name}" for name in names] or available:
        for row in importlib.import_module(module).rows():
            print_line(*cells(row))


if __name__ == "__main__":
    main(sys.argv[1:])
