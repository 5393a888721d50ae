"""Packages put together, and taken apart, part by part."""

from support.markup import markup
from support.packages import MAIN, relationship_type, unzipped, word_type, zipped

from tavix._core import Package


def relate(package, kind, uri, content, content_type=None, source=MAIN):
    """Adds a part of markup or bytes, and a relationship to it. A `kind` without a colon is a short name.

    The content type is by default the Word one for the last word of `kind`.
    """
    content_type = content_type or word_type(kind.rpartition("/")[2])
    part = package.add_part(uri, content_type, markup(content) if isinstance(content, str) else content)
    package.add_relationship(source, kind if ":" in kind else relationship_type(kind), uri)
    return part


def reopened_without(package, uri):
    """The package as if that part had been lost, so that the relationships to it dangle."""
    entries = unzipped(package.bytes())
    del entries[uri[1:]]
    return Package(zipped(entries))
