"""Packages put together part by part."""

from support.markup import NAMESPACES, markup

from tavix._core import Package

MAIN = "/word/document.xml"
STRICT_R = "http://purl.oclc.org/ooxml/officeDocument/relationships"


def relationship_type(kind):
    """The transitional type that ends in `kind`; a whole URI stands for itself."""
    return kind if ":" in kind else f"{NAMESPACES['r']}/{kind}"


def word_type(kind):
    """The content type of a WordprocessingML part, such as "footnotes"."""
    return f"application/vnd.openxmlformats-officedocument.wordprocessingml.{kind}+xml"


def with_body(content):
    """A new package with that markup in its body."""
    package = Package.new()
    package.replace_part(MAIN, markup(f"<w:document><w:body>{content}</w:body></w:document>"))
    return package


def relate(package, kind, uri, content, content_type=None, source=MAIN):
    """Adds a part of markup or bytes and a relationship of that kind to it, whose last word gives the content type."""
    content_type = content_type or word_type(kind.rpartition("/")[2])
    part = package.add_part(uri, content_type, markup(content) if isinstance(content, str) else content)
    package.add_relationship(source, relationship_type(kind), uri)
    return part
