"""The tracked changes that a comparison writes. Every case is also held to the law of `lawful_redline`."""

import concurrent.futures

import pytest
from support import word
from support.markup import local_name, w
from support.packages import MAIN, docx, main_story, package_of, relationship, unzipped
from support.redlines import Reading, form_field, lawful_redline, resolved, table
from support.tracked import blocks, outline

from tavix._core import compare

FOOTNOTE = '«<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:footnoteReference w:id="1"/></w:r>»'
COMMENT_START = '«<w:commentRangeStart w:id="1"/>»'
COMMENT_END = '«<w:commentRangeEnd w:id="1"/><w:r><w:commentReference w:id="1"/></w:r>»'
CENTRED = '«<w:pPr><w:jc w:val="center"/></w:pPr>»'


def run(text, properties=""):
    return f"«{word.run(text, properties)}»"


def link(text, attributes='w:anchor="top"'):
    return f"«<w:hyperlink {attributes}>{blocks(text)}</w:hyperlink>»"


def linked_to(target, notation, id="link"):
    return docx(blocks(notation), related=[relationship(id, "hyperlink", target, "External")])


def redline(original, revised):
    return lawful_redline(docx(blocks(original)), docx(blocks(revised)))


def shown(package):
    return outline(main_story(package))


def elements(package, local):
    return list(Reading(package.bytes()).root.iter(w(local)))


def names(parent):
    return [local_name(child) for child in parent.iterdescendants()]


@pytest.mark.parametrize(
    "original, revised, expected",
    [
        ("The cat sat.¶", "The dog sat.¶", "The [-cat][+dog] sat.¶"),
        ("colour¶", "color¶", "[-colour][+color]¶"),
        ("a  b¶", "a b¶", "a[-  ][+ ]b¶"),
        ("can't pay 3.14¶", "cannot pay 3.15¶", "[-can't][+cannot] pay [-3.14][+3.15]¶"),
        ("fax/mail¶", "fax/post¶", "fax/[-mail][+post]¶"),
        ("😀 e\u0301 x 𝒳¶", "😀 e y 𝒳¶", "😀 [-e\u0301][+e] [-x][+y] 𝒳¶"),
        ("a c¶", "a b c¶", "a [+b ]c¶"),
        ("x a b c y¶", "z a c w¶", "[-x][+z] a [-b ]c [-y][+w]¶"),  # A change that can slide lies as late as it can.
        ("¶", "a b¶", "[+a b]¶"),
        ("a b¶", "a¶b¶", "a[- ]+¶b¶"),
        ("a¶b¶", "a b¶", "a[+ ]-¶b¶"),
        ("b¶", "a¶b¶", "[+a]+¶b¶"),
        ("a¶b¶c¶", "a¶c¶", "a¶[-b]-¶c¶"),
        ("a¶b¶", "a¶", "a-¶[-b]¶"),
        ("a¶", "a¶b¶", "a+¶[+b]¶"),
        ("a¶", "a¶¶", "a+¶¶"),
        ("a¶¶", "a¶", "a-¶¶"),
        ("b¶", "a¶b¶c¶", "[+a]+¶b+¶[+c]¶"),
        ("a¶z¶", "b¶c¶z¶", "[-a][+b]+¶[+c]¶z¶"),
        ("a\nb\nc¶", "x y\nb¶", "[-a][+x y]\nb[-\nc]¶"),  # A line feed in the text can stay or go.
        (table("a¶", "b¶") + "z¶", table("a¶", "c¶d¶") + "z¶", "a¶[-b][+c]+¶[+d]¶z¶"),
        (table(table("a¶") + "¶"), table(table("b¶") + "¶"), "[-a][+b]¶¶"),
        ("a¶" + table("t¶") + "z¶", "a¶b¶" + table("t¶") + "y¶z¶", "a+¶[+b]¶t¶[+y]+¶z¶"),
        ("a¶b¶" + table("t¶") + "z¶", "c¶" + table("u¶") + "y¶", "[-a][+c]-¶[-b]¶[-t][+u]¶[-z][+y]¶"),
    ],
)
def test_words_and_paragraphs(original, revised, expected):
    assert shown(redline(original, revised)) == expected


@pytest.mark.parametrize(
    "original, revised, expected",
    [
        ("p {PAGE|12}¶", "p {PAGE|13}¶", "p {PAGE|[-12][+13]}¶"),
        ("p {PAGE|12}¶", "p {NUMPAGES|12}¶", "p [-{PAGE|12}][+{NUMPAGES|12}]¶"),
        ("a z¶", "a {REF|b} z¶", "a [+{REF|b} ]z¶"),
        ("a¶{REF|b}¶z¶", "a¶z¶", "a¶[-{REF|b}]-¶z¶"),
        ("a¶{REF|b}¶z¶", "a¶¶z¶", "a¶[-{REF|b}]¶z¶"),
        ("{REF|b}¶", "c¶d¶", "[-{REF|b}][+c]+¶[+d]¶"),
        (f"a¶{link('b')}¶z¶", "a¶z¶", 'a¶[-{ HYPERLINK \\l "top" |b}]-¶z¶'),
        ("{A|{B|x},y}¶", "{A|,y}¶", "{A|[-{B|x}],y}¶"),
        (
            f"{link('b')} cat¶{link('c')}¶",
            f"{link('b')} dog¶{link('c')}¶",
            '{ HYPERLINK \\l "top" |b} [-cat][+dog]¶«hyperlink»¶',
        ),
        (f"{link('')}cat sat¶", f"{link('')}cat ran¶", '{ HYPERLINK \\l "top" |}cat [-sat][+ran]¶'),
    ],
)
def test_fields_and_links(original, revised, expected):
    assert shown(redline(original, revised)) == expected


@pytest.mark.parametrize(
    "original, revised, expected",
    [
        ("cat,", "dog,", "[-cat][+dog],"),
        ("a b,", "a¶b,", "a[- ]+¶b,"),
        ("x,{REF|a b},", "y,{REF|c d},", "[-x][+y],{REF|[-a][+c] [-b][+d]},"),
        ("a,", f"a{run(',', '<w:b/>')}", "a,"),
    ],
)
def test_a_paragraph_with_many_changes(original, revised, expected):
    def repeated(notation):
        return "".join(f"{notation};{number};" for number in range(40)) + "¶"

    assert (
        shown(redline(f"{CENTRED}{repeated(original)}z¶", f"{CENTRED}{repeated(revised)}z¶"))
        == f"{repeated(expected)}z¶"
    )


def test_the_text_of_a_form_field_can_change():
    name = '<w:name w:val="city"/>'
    assert shown(redline(form_field(name, "Rome") + "¶", form_field(name, "Oslo") + "¶")) == "{FORM|[-Rome][+Oslo]}¶"


def test_a_link_is_known_by_its_target():
    original = linked_to("https://a.example/", link("x", 'r:id="link"') + "¶")
    renumbered = linked_to("https://a.example/", link("x", 'r:id="other"') + "¶", id="other")
    assert lawful_redline(original, renumbered).bytes() == original
    retargeted = linked_to("https://b.example/", link("x", 'r:id="link"') + "¶")
    expected = '[-{ HYPERLINK "https://a.example/" |x}][+{ HYPERLINK "https://b.example/" |x}]¶'
    assert shown(lawful_redline(original, retargeted)) == expected


def test_an_expanded_link_keeps_its_anchor_and_cannot_inject_switches():
    anchored = link("x", 'r:id="link" w:anchor="part" w:tooltip="&quot; \\t &quot;top"')
    related = [relationship("link", "hyperlink", "C:\\a&quot;b", "External")]
    original, revised = (package_of(blocks(f"{anchored} {noun}¶"), related=related) for noun in ("cat", "dog"))
    [code] = elements(compare(original, revised, "A"), "instrText")
    assert code.text == r' HYPERLINK "C:\\a\"b" \l "part" \o "\" \\t \"top" '


@pytest.mark.parametrize(
    "original, revised, expected",
    [
        (f"cat{FOOTNOTE} sat¶", f"dog{FOOTNOTE} sat¶", "[-cat][+dog]«footnoteReference» sat¶"),
        (
            f"{COMMENT_START}cat{COMMENT_END} sat¶",
            f"{COMMENT_START}dog{COMMENT_END} sat¶",
            "«commentRangeStart»[-cat][+dog]«commentRangeEnd»«commentReference» sat¶",
        ),
        (f"a b{FOOTNOTE} c¶", f"a{FOOTNOTE} c¶", "a [-b«footnoteReference» ][+«footnoteReference»]c¶"),
        (f"a b{FOOTNOTE} c¶", "a c¶", "a [-b«footnoteReference» ]c¶"),
        ("cat sat¶", 'dog«<w:proofErr w:type="spellEnd"/>» sat¶', "[-cat][+dog] sat¶"),
        ("a z¶", "a (b) z¶", "a [+(b) ]z¶"),
        ("a z¶", "a (b z)¶", "a [+b ]z¶"),
        ("(a) z¶", "b z¶", "([-a][+b]) z¶"),
        ("(a)¶cat¶", "a¶(dog)¶", "a¶[-cat][+(dog)]¶"),
    ],
)
def test_markers_beside_changed_words(original, revised, expected):
    assert shown(redline(original, revised)) == expected


def test_no_empty_run_is_left_of_a_dropped_reference():
    [insertion] = elements(redline(f"cat{FOOTNOTE}¶", f"dog{FOOTNOTE}¶"), "ins")
    assert names(insertion) == ["r", "t"]


def test_changes_and_inserted_bookmarks_draw_free_ids():
    def bookmark(id, name, text):
        return f'«<w:bookmarkStart w:id="{id}" w:name="{name}"/>»{text}«<w:bookmarkEnd w:id="{id}"/>»'

    kept = bookmark(0, "kept", "a") + bookmark(2, "also", "b") + "¶"
    result = redline(f"{kept}z¶", f"{kept}{bookmark(2, 'x', 'x')} {bookmark(0, 'y', 'y')} z¶")
    [insertion] = elements(result, "ins")
    assert dict(insertion.attrib) == {w("author"): "Reviewer", w("date"): "2026-01-02T03:04:05Z", w("id"): "1"}
    for end in ("bookmarkStart", "bookmarkEnd"):
        assert [marker.get(w("id")) for marker in elements(result, end)] == ["0", "2", "3", "4"]


def test_run_formatting_is_tracked_on_exactly_the_kept_characters_that_differ():
    result = redline(run("a b ", "<w:i/>") + run("c", "<w:b/>") + " d e¶", run("a ") + run("b c d", "<w:b/>") + " f¶")
    changes = [
        (change.getparent().getnext().text, names(change.getparent())) for change in elements(result, "rPrChange")
    ]
    assert changes == [
        ("a ", ["rPrChange", "rPr", "i"]),
        ("b ", ["b", "rPrChange", "rPr", "i"]),
        (" d", ["b", "rPrChange", "rPr"]),
    ]
    assert shown(result) == "a b c d [-e][+f]¶"


def test_paragraph_formatting_is_tracked_unless_the_paragraph_is_new():
    mark = "<w:rPr><w:i/></w:rPr>"
    original, revised = f"«<w:pPr>{mark}</w:pPr>»z¶", f'{CENTRED}a¶«<w:pPr><w:jc w:val="end"/>{mark}</w:pPr>»z¶'
    new, kept = (paragraph[0] for paragraph in elements(redline(original, revised), "p"))
    assert names(new) == ["jc", "rPr", "ins", "i"]
    assert names(kept) == ["jc", "rPr", "i", "pPrChange", "pPr"]


def test_an_unchanged_paragraph_may_hold_anything():
    picture = "«<w:r><w:drawing/></w:r>»¶«<w:sdt><w:sdtContent/></w:sdt>»"
    assert shown(redline(f"{picture}cat¶", f"{picture}dog¶")) == "«drawing»¶[-cat][+dog]¶"


PLAIN = '<w:p><w:pPr><w:ind w:start="1" w:end="2"/></w:pPr><w:r><w:t>ab</w:t></w:r></w:p>'
WITH_PICTURE = "<w:p><w:r><w:drawing/></w:r></w:p>"


@pytest.mark.parametrize(
    "revised",
    [
        PLAIN,
        PLAIN.replace("<w:p>", '<w:p w:rsidR="00A1" w14:paraId="0000000A" w14:textId="0000000B">'),
        PLAIN.replace("<w:r>", '<w:r w:rsidRPr="00A1">'),
        PLAIN.replace("><", ">\n  <"),
        PLAIN.replace("ab", "a</w:t></w:r><w:r><w:rPr/><w:t>b"),
        PLAIN.replace('w:start="1" w:end="2"', 'w:end="2" w:start="1"'),
    ],
)
def test_differences_that_no_reader_sees_leave_the_bytes_alone(revised):
    original = docx(f"{PLAIN}{WITH_PICTURE}<w:sectPr/>")
    rest = '<w:p w:rsidR="00A1"> <w:r><w:drawing/></w:r></w:p><w:sectPr w:rsidR="00A1"/>'
    assert unzipped(lawful_redline(original, docx(revised + rest)).bytes()) == unzipped(original)


def test_the_result_is_a_package_of_its_own_with_the_unsaved_edits_of_both():
    original, revised = package_of(blocks("a b¶")), package_of(blocks("a b¶"))
    main_story(original).find("a").replace("x")
    main_story(revised).find("b").replace("y")
    result = compare(original, revised, author="A")
    assert shown(result) == "[-x][+a] [-b][+y]¶"
    assert not result.xml(MAIN).same_state(original.xml(MAIN))
    assert (shown(original), shown(revised)) == ("x b¶", "a y¶")


def test_threads_compare_the_same_packages_in_any_order():
    a, b = (package_of(blocks(f"{letter}¶" * 50)) for letter in "ab")
    pairs = [(a, b), (b, a), (a, a)] * 10
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        results = list(pool.map(lambda pair: compare(*pair, "A"), pairs))
    for (_, revised), result in zip(pairs, results):
        assert resolved(result.bytes(), True).paragraphs() == Reading(revised.bytes()).paragraphs()
