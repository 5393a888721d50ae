"""Runs one call on a tree that has a history and on a fresh tree parsed from its bytes, which knows nothing yet,
and expects the same answer and the same bytes afterwards. Nodes are named by their paths, since the two trees
number them differently."""

from tavix._core import Xml

REFUSALS = (ValueError, IndexError, KeyError, NotImplementedError, ReferenceError)


def path_of(xml, id):
    """The child indexes from the root down to `id`."""
    path = []
    while (parent := xml.parent(id)) is not None:
        path.append(xml.children(parent).index(id))
        id = parent
    return tuple(reversed(path))


def node_at(xml, path):
    id = xml.root
    for index in path:
        id = xml.children(id)[index]
    return id


def answer(xml, call):
    """What `call(xml)` gives, with node ids as paths, or its refusal."""
    try:
        result = call(xml)
    except REFUSALS as error:
        return type(error), str(error)
    if isinstance(result, int):
        return path_of(xml, result)
    if isinstance(result, list):
        return [path_of(xml, id) for id in result]
    return result


def same_as_fresh(xml, call):
    """Runs `call` on `xml` and on a fresh parse of its bytes; both must agree. Returns the answer."""
    fresh = Xml(xml.bytes())
    expected = answer(fresh, call)
    assert answer(xml, call) == expected
    assert xml.bytes() == fresh.bytes()
    return expected
