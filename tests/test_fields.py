"""Bookmark names and simple fields."""

import pytest
from lxml import etree
from support import refused, word
from support.definitions import bare
from support.markup import W, markup, w

from tavix._core import NativeBookmarks, bookmark_name, field


@pytest.mark.parametrize(
    "text, name",
    [
        ("", "B"),
        ("Intro", "Intro"),
        ("2nd part", "B2nd_part"),
        ("_x", "B_x"),
        ("Größe 1", "Größe_1"),
        ("½\0😀", "B½__"),
        ("Ⅳकि٣e\u0301", "Ⅳकि٣e_"),  # A Roman numeral and a vowel sign are alphabetic; an accent is not.
        ("𐐀" * 50, "𐐀" * 40),
        ("7" * 50, "B" + "7" * 39),
    ],
)
def test_any_text_gives_a_bookmark_name(text, name):
    assert bookmark_name(text) == name


@pytest.mark.parametrize(
    "instruction, text, code, run",
    [
        ("\u2003 PAGE \\* x\n", "7", " PAGE \\* x ", word.run("7")),
        ("", "", "  ", "<w:r/>"),
        ("X", "a\tb\v", " X ", word.one_run("a", "<w:r><w:tab/></w:r>", "b", "<w:r><w:br/></w:r>")),
    ],
)
def test_a_field_holds_its_trimmed_instruction_and_one_run(instruction, text, code, run):
    xml = field(instruction, text)
    assert bare(xml, xml.root) == f'<w:fldSimple w:instr="{code}" w:dirty="true">{run}</w:fldSimple>'


@pytest.mark.parametrize("kind", [bytes, bytearray, list])
def test_field_formatting_comes_first_in_the_run_whatever_its_prefix(kind):
    xml = field("PAGE", "7", kind(f'<rPr xmlns="{W}"><b/></rPr>'.encode()))
    names = [element.tag for element in etree.fromstring(xml.bytes()).iter()]
    assert names == [w(name) for name in ("fldSimple", "r", "rPr", "b", "t")]


@pytest.mark.parametrize(
    "arguments, kind, message",
    [
        (("X", "x", markup("<w:pPr/>")), ValueError, "Field formatting requires w:rPr"),
        (("X", "x", b"<rPr/>"), ValueError, "Field formatting requires w:rPr"),
        (("X", "a\nb", b"<"), NotImplementedError, "Paragraph insertion/joining is unsupported"),
        (("X\0", "a\nb"), ValueError, "Illegal XML character"),
        (("X", "\f"), ValueError, "Illegal XML character"),
        (("X", "x", "<rPr/>"), TypeError, "'properties'"),
        (("X", "x", [256]), OverflowError, "'properties'"),
    ],
)
def test_a_bad_field_is_refused(arguments, kind, message):
    with pytest.raises(kind, match=message):
        field(*arguments)


def test_a_reference_needs_a_name_that_can_stand_in_an_instruction():
    bookmarks = NativeBookmarks(word.story())
    for name, switches, code in [("_Toc1", "", " REF _Toc1 "), ("Größe", "\\h", " REF Größe \\h ")]:
        xml = bookmarks.reference(name, "x", switches)
        assert xml.attribute(xml.root, W, "instr") == code
    for name in ["", "1abc", "a-b", "a \\h"]:
        with refused(ValueError, "REF construction requires a simple identifier bookmark name"):
            bookmarks.reference(name, "x")
