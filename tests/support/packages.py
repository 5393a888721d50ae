"""Small archives and packages, built and read back without tavix."""

import io
import zipfile

from support.markup import NAMESPACES, markup

from tavix._core import NativeStory, Package

CONTENT_TYPES = "http://schemas.openxmlformats.org/package/2006/content-types"
RELATIONSHIPS = "http://schemas.openxmlformats.org/package/2006/relationships"
RELATIONSHIPS_TYPE = "application/vnd.openxmlformats-package.relationships+xml"
CORE_RELATIONSHIP = f"{RELATIONSHIPS}/metadata/core-properties"
MAIN = "/word/document.xml"


def relationship_type(name):
    """The transitional type of that short name, such as "styles"."""
    return f"{NAMESPACES['r']}/{name}"


def strict_type(name):
    """The Strict relationship type of that short name."""
    return f"http://purl.oclc.org/ooxml/officeDocument/relationships/{name}"


def word_type(name):
    """The content type of a WordprocessingML part, such as "styles" or "document.main"."""
    return f"application/vnd.openxmlformats-officedocument.wordprocessingml.{name}+xml"


def relationship(id, type, target, mode=None):
    """One record. A `type` without a colon is a short name."""
    type = type if ":" in type else relationship_type(type)
    return f'<Relationship Id="{id}" Type="{type}" Target="{target}"' + (f' TargetMode="{mode}"/>' if mode else "/>")


def relationships(*records):
    return f'<Relationships xmlns="{RELATIONSHIPS}">{"".join(records)}</Relationships>'


def override(part, content_type):
    return f'<Override PartName="{part}" ContentType="{content_type}"/>'


def content_types(*records):
    """The records that every package needs, and then these."""
    return (
        f'<Types xmlns="{CONTENT_TYPES}"><Default Extension="rels" ContentType="{RELATIONSHIPS_TYPE}"/>'
        '<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>'
        f'{override(MAIN, word_type("document.main"))}{"".join(records)}</Types>'
    )


def document_entries(body="", *, extra=None, types=(), related=(), **parts):
    """The entries of a document, by name.

    `body` is what stands in w:body. Each keyword, such as `styles="<w:styles/>"` or `header2="<w:hdr/>"`, makes the
    part word/<keyword>.xml with its content type, and a relationship from the main part whose id is the keyword.
    `types` and `related` are more records for the content types and for the main part's relationships. `extra`
    adds or replaces whole entries, or with None leaves them out.
    """
    kinds = {name: name.rstrip("0123456789") for name in parts}
    related = [*(relationship(name, kind, f"{name}.xml") for name, kind in kinds.items()), *related]
    overrides = (override(f"/word/{name}.xml", word_type(kind)) for name, kind in kinds.items())
    entries = {
        "[Content_Types].xml": content_types(*overrides, *types),
        "_rels/.rels": relationships(relationship("rId1", "officeDocument", MAIN[1:])),
        MAIN[1:]: markup(f"<w:document><w:body>{body}</w:body></w:document>"),
        "word/_rels/document.xml.rels": relationships(*related) if related else None,
        **{f"word/{name}.xml": markup(text) for name, text in parts.items()},
        **(extra or {}),
    }
    return {name: content for name, content in entries.items() if content is not None}


def zipped(entries, method=zipfile.ZIP_DEFLATED, comment=b"", prefix=b""):
    """An archive of `entries`, which maps a name or a ZipInfo to text or bytes."""
    buffer = io.BytesIO()
    buffer.write(prefix)
    with zipfile.ZipFile(buffer, "w") as archive:
        archive.comment = comment
        for name, content in entries.items():
            if isinstance(name, zipfile.ZipInfo):
                archive.writestr(name, content)
            else:
                archive.writestr(zipfile.ZipInfo(name), content, method)  # With a fixed date.
    return buffer.getvalue()


def unzipped(data):
    """The content of each entry by name, in archive order."""
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        return {name: archive.read(name) for name in archive.namelist()}


def docx(body="", **options):
    """The archive of `document_entries`."""
    return zipped(document_entries(body, **options))


def package_of(body="", **options):
    """`docx`, opened."""
    return Package(docx(body, **options))


def signed(package):
    """The package with a signature part, which makes it read-only."""
    return Package(zipped(unzipped(package.bytes()) | {"_xmlsignatures/sig1.xml": "<Signature/>"}))


def signed_package(body="", **options):
    return signed(package_of(body, **options))


def story_of(package, part, view="current"):
    xml = package.xml(part)
    return NativeStory(xml, xml.root, view)


def main_story(package, view="current"):
    return story_of(package, package.main_part, view)
