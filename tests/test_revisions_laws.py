"""What holds for every tracked replacement, on generated documents."""

import re

from hypothesis import event, given, settings, strategies as st
from support import generated, refused, word
from support.markup import W, local_name, w
from support.reading import parsed
from support.tracked import outline

from tavix._core import revisions_apply, revisions_replace

# An earlier revision at the edge of a field shows no text, yet must keep its place.
earlier = st.builds(word.deleted, generated.runs) | st.builds(word.inserted, generated.runs)
revised_fields = st.lists(earlier | generated.runs | generated.fields, max_size=3).map(
    lambda result: word.field("CODE", *result)
)


def properties_of(element):
    return [
        local_name(child)
        for child in element.findall("w:pPr/*", {"w": W}) + element.findall("w:rPr/*", {"w": W})
        if local_name(child) != "rPr"
    ]


def atoms(element):
    """Each character with its formatting, among the edges of the fields, however runs and fields are written."""
    for child in element:
        name = local_name(child)
        if name == "fldSimple":
            yield from ["begin", child.get(w("instr")), "separate", *atoms(child), "end"]
        elif name == "r":
            yield from atoms(child)
        elif name in ("t", "tab"):
            yield from ((character, properties_of(element)) for character in child.text or "\t")
        elif name in ("fldChar", "instrText"):
            yield child.text or child.get(w("fldCharType"))
        elif name not in ("pPr", "rPr", "bookmarkStart", "bookmarkEnd"):
            yield name, list(atoms(child))


def appearance(body):
    return [(properties_of(paragraph), list(atoms(paragraph))) for paragraph in parsed(body.xml).iter(w("p"))]


def is_balanced(notation):
    edges = re.sub(r"[^{|}]", "", notation)
    while edges != (reduced := edges.replace("{|}", "")):
        edges = reduced
    return not edges


def tracked(markup, start, end, text):
    body = word.story(markup)
    revisions_replace(body, body.range(start, end), text, "Ann")
    return body


def resolved(body, accept):
    revisions_apply(body, accept)
    assert is_balanced(outline(body))
    return appearance(body)


@settings(max_examples=400)
@given(generated.replacements(st.one_of(generated.any_content, generated.untracked_content, revised_fields)))
def test_accepting_gives_the_plain_replacement_and_rejecting_the_original(replacement):
    markup, start, end, text = replacement
    untracked = word.story(markup)
    try:
        untracked.range(start, end).replace(text)
    except NotImplementedError as refusal:
        event("refused")
        body = word.story(markup)
        with refused(NotImplementedError, *refusal.args):
            revisions_replace(body, body.range(start, end), text, "Ann")
        assert body.text == untracked.text
        return
    body = tracked(*replacement)
    assert body.text == untracked.text
    assert is_balanced(outline(body))
    assert resolved(body, True) == resolved(untracked, True)
    assert resolved(tracked(*replacement), False) == resolved(word.story(markup), False)
