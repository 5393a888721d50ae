"""Packages with comments, built and read back without tavix."""

from lxml import etree
from support import word
from support.markup import PREFIXES, local_name, markup, select
from support.packages import override, package_of, relationship, unzipped, word_type

# The linkage parts, each with its name, the year of its relationship type, its prefix and its root.
_LINKAGE = {
    "extended": ("commentsExtended", "2011", "w15", "commentsEx"),
    "ids": ("commentsIds", "2016/09", "w16cid", "commentsIds"),
    "extensible": ("commentsExtensible", "2018/08", "w16cex", "commentsExtensible"),
}
ALL_LINKAGE = dict.fromkeys(_LINKAGE, "")


def _element(prefix, name, **attributes):
    written = (f' {prefix}:{key}="{value}"' for key, value in attributes.items() if value is not None)
    return f"<{prefix}:{name}{''.join(written)}/>"


def start(id):
    return _element("w", "commentRangeStart", id=id)


def end(id):
    return _element("w", "commentRangeEnd", id=id)


def reference(id):
    return f"<w:r>{_element('w', 'commentReference', id=id)}</w:r>"


def anchored(id, *content):
    return start(id) + word.inline(*content) + end(id) + reference(id)


def comment(id, key=None, content=None):
    """By default it holds one paragraph, whose id is `key`."""
    paragraph = word.paragraph(f"Comment {id}", attributes="" if key is None else f'w14:paraId="{key}"')
    return f'<w:comment w:id="{id}" w:author="Ann">{paragraph if content is None else content}</w:comment>'


def extended(key, parent=None, done=None):
    return _element("w15", "commentEx", paraId=key, paraIdParent=parent, done=done)


def durable(key, id):
    return _element("w16cid", "commentId", paraId=key, durableId=id)


def extensible(id):
    return _element("w16cex", "commentExtensible", durableId=id)


def commented(body, comments=None, **parts):
    """`package_of`, where `comments`, `extended`, `ids` and `extensible` are the records of those parts."""
    options = {"extra": {}, "types": [], "related": []}
    for keyword, (name, year, prefix, root) in _LINKAGE.items():
        if keyword in parts:
            content = f'<{prefix}:{root} xmlns:{prefix}="{PREFIXES[prefix]}">{parts.pop(keyword)}</{prefix}:{root}>'
            options["extra"][f"word/{name}.xml"] = markup(content)
            options["types"].append(override(f"/word/{name}.xml", word_type(name)))
            kind = f"http://schemas.microsoft.com/office/{year}/relationships/{name}"
            options["related"].append(relationship(name, kind, f"{name}.xml"))
    if comments is not None:
        parts["comments"] = f"<w:comments>{comments}</w:comments>"
    return package_of(word.blocks(body), **options, **parts)


def saved(package, name):
    """The root of word/<name>.xml in the saved package, or None."""
    data = unzipped(package.bytes()).get(f"word/{name}.xml")
    return data and etree.fromstring(data)


def records(package, name):
    """The attributes of each record of a part, by their local names. None when there is no such part."""
    root = saved(package, name)
    if root is None:
        return None
    return [{local_name(key): value for key, value in record.items()} for record in root]


def anchors(package):
    """The text of the main part, with `[1` and `1]` around the range of comment 1, `@1` for its reference, and `()`
    for an empty run."""
    signs = {"commentRangeStart": "[{} ", "commentRangeEnd": " {}]", "commentReference": "@{}"}

    def show(element):
        name = local_name(element)
        if name in signs:
            return signs[name].format(*select(element, "@w:id"))
        return "()" if name == "r" and not select(element, "*[not(self::w:rPr)]") else element.text or ""

    return "".join(map(show, saved(package, "document").iter()))
