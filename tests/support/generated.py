"""Hypothesis strategies for stories and for edits of them."""

import itertools
import re

from hypothesis import strategies as st
from support import word

ALPHABET = "ab é中😀"

runs = st.builds(word.run, st.text(ALPHABET, min_size=1, max_size=4), st.sampled_from(["", "", "<w:b/>", "<w:i/>"]))
tabs = st.just("<w:r><w:tab/></w:r>")
bookmarks = st.lists(runs, max_size=2).map(lambda content: word.bookmark(*content))
plain_content = st.one_of(runs, runs, runs, tabs, bookmarks)


def _fields(content):
    results = st.lists(content, max_size=3)
    builders = st.sampled_from([word.field, word.field, word.simple_field])
    return st.builds(lambda build, result: build("CODE", *result), builders, results)


fields = _fields(plain_content | _fields(plain_content))
untracked_content = st.one_of(
    plain_content,
    plain_content,
    fields,
    fields,
    st.builds(word.one_run, runs, fields, runs) | st.builds(word.hyperlink, runs) | st.just(word.DRAWING),
)
any_content = st.one_of(*[untracked_content] * 4, st.builds(word.inserted, runs) | st.builds(word.deleted, runs))

new_texts = st.text(ALPHABET.upper() + "\n\n\t\v", max_size=4)


@st.composite
def paragraphs(draw, content):
    properties = draw(st.sampled_from(["", '<w:jc w:val="center"/>', "<w:keepNext/>"]))
    markup = word.paragraph(*draw(st.lists(content, max_size=4)), properties=properties)
    return re.sub(r"<w:(pPr|r)>", r"\n \g<0>", markup) if draw(st.booleans()) else markup


@st.composite
def bodies(draw, content=untracked_content):
    """Markup for `word.story`: a few paragraphs, some perhaps in a table. No two fields have the same code."""
    blocks = draw(st.lists(paragraphs(content), min_size=1, max_size=4))
    in_table = draw(st.sampled_from([0, 0, 0, 2]))
    markup = (word.table(["".join(blocks[:in_table])]) if in_table else "") + "".join(blocks[in_table:])
    numbers = itertools.count()
    return re.sub("CODE", lambda _: f"F{next(numbers)}", markup)


@st.composite
def replacements(draw, content=untracked_content):
    """(markup for `word.story`, start, end, new text), with offsets that lie in that story."""
    body = draw(bodies(content))
    offsets = st.integers(0, len(word.story(body).text))
    start, end = sorted((draw(offsets), draw(offsets)))
    return body, start, end, draw(new_texts)
