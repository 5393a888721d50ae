"""First inputs for the fuzz targets: our own sample, and real documents cut down to size where there is a corpus.

A document is a dict of entries here, each the root of an XML part or the bytes of any other.
"""

import copy
import io
import os
import pathlib
import posixpath
import random
import zipfile

from lxml import etree

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = pathlib.Path(os.environ.get("TAVIX_CORPUS_DIR") or HERE.parents[1] / "shared" / "corpus")
MAIN = "word/document.xml"
MAX_FLAT_BYTES = 32768
KEPT_PARTS = ("document", "styles", "numbering", "comments", "footnotes", "endnotes", "header1", "media/", "rels")


def sample():
    flat = etree.parse(HERE / "sample.xml", etree.XMLParser(remove_blank_text=True, remove_comments=True))
    return {part.get("name"): part[0] if len(part) else part.text.encode() for part in flat.getroot()}


def drop(elements):
    for element in list(elements):
        element.getparent().remove(element)


def restricted(document, wanted):
    """A copy with only the `wanted` entries, and no content type or relationship for the others."""
    kept = {name: copy.deepcopy(content) for name, content in document.items() if wanted(name) or name.startswith("[")}
    for name, root in kept.items():
        if name.endswith(".rels") or name.startswith("["):
            folder = posixpath.dirname(posixpath.dirname(name))
            targets = {
                record: record.get("PartName") or record.get("Target")
                for record in root
                if not record.get("TargetMode")
            }
            drop(
                record
                for record, target in targets.items()
                if target and posixpath.join(folder, target).lstrip("/") not in kept
            )
    return kept


def samples():
    """The whole sample, then each stretch of two blocks of its body, with and without the other parts."""
    whole = sample()
    yield whole
    for start in range(len(whole[MAIN][0]) - 1):
        for wanted in (bool, lambda name: name in (MAIN, "_rels/.rels", "word/_rels/document.xml.rels")):
            document = restricted(whole, wanted)
            body = document[MAIN][0]
            drop(body[:start] + body[start + 2 : -1])
            yield document


def abridged(path):
    with zipfile.ZipFile(path) as archive:
        entries = {name: archive.read(name) for name in archive.namelist()}
    parsed = {
        name: etree.fromstring(data) if name.endswith((".xml", ".rels")) else data[:64]
        for name, data in entries.items()
    }
    document = restricted(parsed, lambda name: "glossary" not in name and any(part in name for part in KEPT_PARTS))
    for name, root in document.items():
        if name.startswith("word/") and name.endswith(".xml"):
            drop(root.findall("{*}latentStyles") + root.findall("{*}abstractNum/{*}lvl")[3:])
            drop((root.find("{*}body") if name == MAIN else root)[5:-1])
            etree.cleanup_namespaces(root, keep_ns_prefixes=("w14", "w15", "wp14", "wps"))
    return document


def documents():
    yield from samples()
    for path in sorted(CORPUS.rglob("*.docx")):
        if zipfile.is_zipfile(path) and MAIN in zipfile.ZipFile(path).namelist():
            yield abridged(path)


def as_bytes(content):
    return content if isinstance(content, bytes) else etree.tostring(content)


def xml_seeds():
    markup = (
        '<?p i?><!--c--><a xmlns="urn:a" xmlns:b="urn:b" b:c="&lt;&#x9;">é&#x1F600;<![CDATA[<]]>\r\n<b:d xmlns=""/></a>'
    )
    for encoding in ("UTF-8", "UTF-16"):
        yield f'<?xml version="1.0" encoding="{encoding}" standalone="yes"?>{markup}'.encode(encoding)
    yield from (as_bytes(document[MAIN]) for document in documents())


def archive_seeds():
    for number, document in enumerate(documents()):
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w") as archive:
            for name, content in document.items():
                archive.writestr(
                    zipfile.ZipInfo(name), as_bytes(content), zipfile.ZIP_DEFLATED if number % 2 else zipfile.ZIP_STORED
                )
        yield buffer.getvalue()


def word_seeds():
    """In the form that fuzz_word.cpp describes."""
    steps = random.Random(0)
    for document in documents():
        flat = etree.Element("package", steps=" ".join(str(steps.getrandbits(32)) for _ in range(4)))
        for name, content in document.items():
            part = etree.SubElement(flat, "part", name=name)
            if isinstance(content, bytes):
                part.text = "GIF89a"
            else:
                part.append(content)
        if len(seed := as_bytes(flat)) < MAX_FLAT_BYTES:
            yield seed
