"""What holds for every tracked replacement, on generated documents."""

import re

from hypothesis import event, given, settings
from hypothesis import strategies as st
from support import refused
from support.markup import W
from support.tracked import local_name, outline, parsed, story

from tavix._core import revisions_apply, revisions_replace

words = st.text("abé𝄞 ", min_size=1, max_size=3)
formatted = st.builds('«<w:r><w:rPr><w:{}/></w:rPr><w:t xml:space="preserve">{}</w:t></w:r>»'.format, st.sampled_from("bi"), words)
plain = st.one_of(words, formatted, st.sampled_from(["(", ")", "«<w:r><w:tab/></w:r>»"]))
revised = plain | st.builds("[{}{}]".format, st.sampled_from("+-"), words)


def joined(pieces, most):
    return st.lists(pieces, max_size=most).map("".join)


def complex_field(pieces):
    return joined(pieces, 3).map("{{A|{}}}".format)


def simple_field(pieces):
    return joined(pieces, 2).map('«<w:fldSimple w:instr="B">»{}«</w:fldSimple>»'.format)


# A simple field holds no revisions, since those could not be resolved.
fields = complex_field(revised) | simple_field(plain)
nested_fields = complex_field(revised | fields) | simple_field(plain | complex_field(plain) | simple_field(plain))
properties = st.sampled_from(["", '«<w:pPr><w:jc w:val="end"/></w:pPr>»', "« <w:pPr><w:keepNext/></w:pPr>»"])
paragraphs = st.builds("{}{}¶".format, properties, joined(revised | fields | nested_fields, 4))


@st.composite
def replacements(draw):
    notation = "".join(draw(st.lists(paragraphs, min_size=1, max_size=4)))
    offsets = st.integers(0, len(story(notation).text))
    return notation, *sorted([draw(offsets), draw(offsets)]), draw(st.text("XY\t\n", max_size=4))


def properties_of(element):
    return [local_name(child) for child in element.findall("w:pPr/*", {"w": W}) + element.findall("w:rPr/*", {"w": W}) if local_name(child) != "rPr"]


def atoms(element):
    """Each character with its formatting, among the edges of the fields, however runs and fields are written."""
    for child in element:
        name = local_name(child)
        if name == "fldSimple":
            yield from ["begin", child.get(f"{{{W}}}instr"), "separate", *atoms(child), "end"]
        elif name == "r":
            yield from atoms(child)
        elif name in ("t", "tab"):
            yield from ((character, properties_of(element)) for character in child.text or "\t")
        elif name in ("fldChar", "instrText"):
            yield child.text or child.get(f"{{{W}}}fldCharType")
        else:
            assert name in ("pPr", "rPr", "bookmarkStart", "bookmarkEnd")


def appearance(body):
    return [(properties_of(paragraph), list(atoms(paragraph))) for paragraph in parsed(body).iter(f"{{{W}}}p")]


def is_balanced(notation):
    edges = re.sub(r"[^{|}]", "", notation)
    while edges != (reduced := edges.replace("{|}", "")):
        edges = reduced
    return not edges


def tracked(notation, start, end, text):
    body = story(notation)
    revisions_replace(body, body.range(start, end), text, "Ann")
    return body


def resolved(body, accept):
    revisions_apply(body, accept)
    assert is_balanced(outline(body))
    return appearance(body)


@settings(max_examples=400)
@given(replacements())
def test_accepting_gives_the_plain_replacement_and_rejecting_the_original(replacement):
    notation, start, end, text = replacement
    untracked = story(notation)
    try:
        untracked.range(start, end).replace(text)
    except NotImplementedError as refusal:
        event("refused")
        with refused(NotImplementedError, *refusal.args):
            tracked(*replacement)
        return
    body = tracked(*replacement)
    assert body.text == untracked.text
    assert is_balanced(outline(body))
    assert resolved(body, True) == resolved(untracked, True)
    assert resolved(tracked(*replacement), False) == resolved(story(notation), False)
