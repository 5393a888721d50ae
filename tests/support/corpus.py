"""Real documents. They are not ours to distribute, so they lie outside the repository."""

import os
import pathlib
import zipfile

import pytest

ROOT = pathlib.Path(os.environ.get("TAVIX_CORPUS_DIR") or pathlib.Path(__file__).parents[3] / "shared" / "corpus")
LARGEST = ROOT / "documents" / "LIR008-zh-CH-chineseCountingThousand.docx"
MISSING = f"no corpus at {ROOT}: set TAVIX_CORPUS_DIR"

# A folder without the documents is no corpus either: what expects to find them would fail for nothing.
PRESENT = LARGEST.is_file()

needs_corpus = pytest.mark.skipif(not PRESENT, reason=MISSING)


def documents(folder="."):
    """The paths of the documents under one folder of the corpus, or under all."""
    return sorted((ROOT / folder).rglob("*.doc[xm]"))


def archives(folder="."):
    """`documents`, less those that are no ZIP archive."""
    return [path for path in documents(folder) if zipfile.is_zipfile(path)]


def packages(folder="."):
    """`archives`, less the one that does not open: it has internal relationships whose target is a bare "#name"."""
    return [path for path in archives(folder) if path.stem != "May_12_04"]


def each(paths):
    """Runs a test once for each `path`. Without the corpus there are none, and pytest skips the test."""
    return lambda test: needs_corpus(pytest.mark.parametrize("path", paths, ids=[path.stem for path in paths])(test))


def xml_parts(path):
    """The bytes of a document's XML entries by name, read without tavix."""
    with zipfile.ZipFile(path) as archive:
        return {name: archive.read(name) for name in archive.namelist() if name.endswith((".xml", ".rels"))}
