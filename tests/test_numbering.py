import io

import docx
import pytest
from support import refused
from support.definitions import NUMBERING, abstract_num, bare, lvl, num, num_pr, numbering, saved, val
from support.markup import element_at, names_under, tree
from support.packages import MAIN, package_of
from support.validation import package_issues

from tavix._core import Level, Package, numbering_add, numbering_get, numbering_items

FIELDS = ("format", "text", "start", "indent", "hanging", "restart")


def out_of_range(name, most=2**31 - 1):
    return f"{name} must be an integer between 0 and {most}"


def override(level, content):
    return f'<w:lvlOverride w:ilvl="{level}">{content}</w:lvlOverride>'


def expected_level(index, start, format, text, left, hanging=360, restart=""):
    indentation = f'<w:tabs><w:tab w:val="num" w:pos="{left}"/></w:tabs><w:ind w:left="{left}" w:hanging="{hanging}"/>'
    label = val("numFmt", format) + restart + val("lvlText", text) + val("lvlJc", "left")
    return lvl(index, f"{val('start', start)}{label}<w:pPr>{indentation}</w:pPr>")


def first_instance(*content, body="<w:p/>"):
    """The first instance of a package with that numbering, its main part and its first paragraph."""
    package = package_of(body, numbering=numbering(*content))
    main = package.xml(MAIN)
    return numbering_items(package)[0], main, element_at(main, "w:p")


def test_a_level_is_a_plain_value():
    level = Level()
    assert [getattr(level, name) for name in FIELDS] == ["decimal", None, 1, None, 360, None]
    values = ["nonsense", "x", -1, -2, -3, 2**63 - 1]
    for name, value in zip(FIELDS, values):
        setattr(level, name, value)
    assert [getattr(level, name) for name in FIELDS] == [getattr(Level(*values), name) for name in FIELDS] == values
    for kind, misuse in [
        (TypeError, lambda: Level(format=None)),
        (TypeError, lambda: setattr(level, "start", None)),
        (OverflowError, lambda: setattr(level, "indent", 2**63)),
        (AttributeError, lambda: delattr(level, "text")),
        (TypeError, lambda: numbering_add(Package.new(), "ab")),
        (TypeError, lambda: numbering_add(Package.new(), [level, "decimal"])),
    ]:
        pytest.raises(kind, misuse)


def test_a_new_list_has_exact_markup_and_reads_back_elsewhere():
    package, default = Package.new(), Level()
    added = numbering_add(package, [default, Level("bullet"), default, Level("lowerRoman", "(%4)", 0, 0, 10, 3)])
    assert bare(added.xml, added.xml.root) == numbering(
        abstract_num(
            0,
            val("multiLevelType", "multilevel")
            + expected_level(0, 1, "decimal", "%1.", 720)
            + expected_level(1, 1, "bullet", "•", 1440)
            + expected_level(2, 1, "decimal", "%3.", 2160)
            + expected_level(3, 0, "lowerRoman", "(%4)", 0, 10, val("lvlRestart", 3)),
        ),
        num(1, 0),
    )
    assert (added.id, added.definition) == (1, element_at(added.xml, "w:abstractNum"))

    main = package.xml(MAIN)
    added.restart(5, 2).apply(main, main.insert_xml(element_at(main, "w:body"), 0, b"<w:p/>")[0], 2)
    assert package_issues(package) == []
    theirs = docx.Document(io.BytesIO(package.bytes()))
    reference = theirs.paragraphs[0]._p.pPr.numPr
    instance = theirs.part.numbering_part.element.num_having_numId(reference.numId.val)
    assert (reference.ilvl.val, instance.abstractNumId.val, instance.lvlOverride_lst[0].startOverride.val) == (2, 0, 5)


def test_new_ids_fill_gaps_and_definitions_precede_instances():
    package = package_of(numbering=numbering(abstract_num(0), abstract_num(2), num(" +1 "), "<w:num/>", num(2), num(4)))
    added = numbering_add(package, [Level("custom")])
    assert names_under(added.xml, added.xml.root) == ["abstractNum"] * 3 + ["num"] * 5
    assert bare(added.xml, added.node_id) == num(3, 1)
    assert saved(package, "*[@w:abstractNumId=1]/w:multiLevelType/@w:val", NUMBERING) == ["singleLevel"]
    with refused(ValueError, "Invalid numId"):
        numbering_add(package_of(numbering=numbering(num("0x1"))), [Level()])


@pytest.mark.parametrize(
    "levels, message",
    [
        ([], "Numbering needs 1–9 Level values"),
        ([Level()] * 10, "Numbering needs 1–9 Level values"),
        ([Level("Decimal", start=-1)], "Unknown numbering format"),
        ([Level(start=2**31, indent=-1)], out_of_range("start")),
        ([Level(indent=-1, hanging=-1)], out_of_range("indent")),
        ([Level()] * 8 + [Level(hanging=-1)], out_of_range("hanging")),
        ([Level(restart=0), Level(restart=2)], out_of_range("restart", 1)),
        ([Level(text="\0")], "Illegal XML character"),
    ],
)
def test_refused_levels_and_lookups_create_no_part(levels, message):
    package = Package.new()
    before = package.bytes()
    with refused(ValueError, message):
        numbering_add(package, levels)
    with refused(KeyError, "1"):
        numbering_get(package, 1)
    assert (numbering_items(package), package.bytes()) == ([], before)


def test_lookups_read_ids_as_numbers():
    package = package_of(numbering=numbering(num(" +07&#10;"), num(-1), num(2), num(2)))
    assert [each.id for each in numbering_items(package)] == [7, -1, 2, 2]
    assert numbering_get(package, 7).node_id == numbering_items(package)[0].node_id
    with refused(KeyError, "-3"):
        numbering_get(package, -3)
    with refused(ValueError, "Multiple num IDs"):
        numbering_get(package, 2)
    for later, message in [("<w:num/>", "Missing numId"), (num("1 2"), "Invalid numId"), (num(" "), "Invalid numId")]:
        with refused(ValueError, message):
            numbering_get(package_of(numbering=numbering(num(1), later)), 1)


def test_applying_writes_only_what_differs():
    body = "<w:p><w:pPr><w:keepNext/><w:jc/></w:pPr></w:p>"
    instance, main, node = first_instance(abstract_num(0), num(" +4", 0, override(3, lvl(3))), body=body)
    instance.apply(main, node)
    instance.apply(main, node, level=3)
    assert bare(main, node) == f"<w:p><w:pPr><w:keepNext/>{num_pr(4, 3)}<w:jc/></w:pPr></w:p>"
    revision = main.revision
    instance.apply(main, node, 3)
    assert main.revision == revision


@pytest.mark.parametrize(
    "content, level, kind, message",
    [
        (abstract_num(0) + num(1), 9, ValueError, out_of_range("level", 8)),
        (abstract_num(0) + num(1), -1, ValueError, out_of_range("level", 8)),
        (
            abstract_num(0) + num(1, 0, override(1, "")),
            1,
            ValueError,
            "Level is not defined by this numbering instance",
        ),
        (
            abstract_num(0, val("numStyleLink", "L")) + num(1),
            0,
            NotImplementedError,
            "Linked numbering styles are not resolved",
        ),
        (abstract_num(0, lvl(0) + "<w:lvl/>") + num(1), 0, ValueError, "Missing ilvl"),
        (abstract_num(0) + num(1, 5), 0, ValueError, "Abstract numbering definition does not exist"),
        ('<w:num w:numId="1"/>', 0, ValueError, "Numbering instance has no abstractNumId"),
    ],
)
def test_an_undefined_level_is_neither_applied_nor_restarted(content, level, kind, message):
    instance, main, node = first_instance(content)
    with refused(kind, message):
        instance.apply(main, node, level)
    with refused(kind, message):
        instance.restart(1, level)
    assert main.revision == instance.xml.revision == 0


def test_refusals_to_apply_write_nothing():
    body = f"<w:p><w:pPr><w:numPr>{val('numId', 1) * 2}</w:numPr></w:pPr></w:p>"
    instance, main, node = first_instance(abstract_num(0), num(1), body=body)
    for xml, target, message in [
        (main, node, "Multiple numId elements"),
        (main, main.root, "Numbering requires a paragraph"),
        (main, 9999, "Numbering requires a paragraph"),
        (tree("<w:p/>"), 0, "Element does not belong to this package"),
    ]:
        with refused(ValueError, message):
            instance.apply(xml, target)
    assert main.revision == 0

    instance.xml.delete(instance.node_id)
    for use in (lambda: instance.id, lambda: instance.definition, instance.restart, lambda: instance.apply(main, node)):
        pytest.raises(ReferenceError, use)


def test_restarting_copies_the_instance_under_ids_of_its_own():
    kept = override(1, lvl(1))
    original = num(1, 0, kept, ' w:durableId="1"')
    instance, *_ = first_instance(abstract_num(0), original)
    again = instance.restart(5).restart(0)
    instance.restart(level=1)
    assert again.id == 3
    assert bare(instance.xml, instance.xml.root) == numbering(
        abstract_num(0),
        original,
        num(2, 0, kept + override(0, val("startOverride", 5)), ' w:durableId="2"'),
        num(3, 0, kept + override(0, val("startOverride", 0)), ' w:durableId="3"'),
        num(4, 0, override(1, val("startOverride", 1) + lvl(1)), ' w:durableId="4"'),
    )


def test_a_refused_restart_adds_no_copy():
    instance, *_ = first_instance(abstract_num(0), num(1, 0, override(0, val("startOverride", 1) * 2)))
    with refused(ValueError, out_of_range("start")):
        instance.restart(2**31)
    with refused(ValueError, "Multiple startOverride elements"):
        instance.restart()
    assert instance.xml.revision == 0
