"""Matching children against content models, as `analyze` reports it."""

import json
import subprocess
import sys

import pytest
from support.markup import markup, tree

from tavix._core import Xml, analyze

CONFORMS, VIOLATES = "conforms", "violates"
EMMA = "<e:info xmlns:e='http://www.w3.org/2003/04/emma'>{}</e:info>"
RECENT_COLOURS = "<p:clrMru xmlns:p='http://schemas.openxmlformats.org/presentationml/2006/main'>{}</p:clrMru>"


def verdict(document, target="Microsoft365"):
    """What the analysis makes of the children of the document element: a verdict, or the gap that prevented one."""
    xml = tree(document)
    report = json.loads(analyze(xml, target))
    gaps = [gap for gap in report["coverage"]["gaps"] if gap.startswith("particle:")]
    issues = [issue for issue in report["issues"] if (issue["rule_id"], issue["node"]) == ("child-particle", xml.root)]
    return " ".join(gaps + [VIOLATES for _ in issues]) or CONFORMS


@pytest.mark.parametrize(
    ("document", "expected"),
    [
        ("<w:p><w:pPr/><w:r/><w:hyperlink/><w:r/></w:p>", CONFORMS),
        ("<w:p><w:r/><w:pPr/></w:p>", VIOLATES),
        ("<w:p><w:pPr/><w:pPr/></w:p>", VIOLATES),
        ("<w:p><w:unknown/></w:p>", VIOLATES),
        ("<w:tabs/>", VIOLATES),
        (f"<w:abstractNum>{'<w:lvl/>' * 9}</w:abstractNum>", CONFORMS),
        (f"<w:abstractNum>{'<w:lvl/>' * 10}</w:abstractNum>", VIOLATES),
        ("<a:gsLst><a:gs/></a:gsLst>", VIOLATES),
        ("<a:gsLst><a:gs/><a:gs/></a:gsLst>", CONFORMS),
        ("<w:fieldMapData/>", CONFORMS),
        ("<w:fieldMapData><w:lid/><w:type/></w:fieldMapData>", CONFORMS),
        ("<w:fieldMapData><w:lid/><w:type/><w:lid/></w:fieldMapData>", VIOLATES),
        ("<v:textbox><div/></v:textbox>", CONFORMS),
        ("<v:textbox><w:p/></v:textbox>", VIOLATES),
        (EMMA.format("<plain/><w:unknown/>"), CONFORMS),
        (EMMA.format("<plain/><e:unknown/>"), VIOLATES),
        (RECENT_COLOURS.format("<w:p/>"), "particle:RequireFilter"),
    ],
)
def test_children_against_each_kind_of_particle(document, expected):
    assert verdict(document) == expected


@pytest.mark.parametrize(
    ("document", "in_2007", "in_2010"),
    [
        ("<w:docParts/>", CONFORMS, VIOLATES),
        ("<w:tblGridChange/>", VIOLATES, CONFORMS),
        ("<w:p><w14:conflictIns/></w:p>", VIOLATES, CONFORMS),
    ],
)
def test_bounds_follow_the_target(document, in_2007, in_2010):
    assert [verdict(document, target) for target in ("Office2007", "Office2010", "Microsoft365")] == [
        in_2007,
        in_2010,
        in_2010,
    ]


@pytest.mark.parametrize(("parent", "child", "most"), [("w:body", "w:p", 15), ("w:p", "w:r", 16), ("w:r", "w:t", 76)])
def test_a_match_gives_up_after_100_000_steps(parent, child, most):
    """`most` comes from counting every step of a match without short cuts; a remembered step must still be paid for."""
    verdicts = [verdict(f"<{parent}>{f'<{child}/>' * count}</{parent}>") for count in (most, most + 1, 20_000)]
    assert verdicts == [CONFORMS, "particle:budget", "particle:budget"]


def test_lookalike_children_get_verdicts_of_their_own():
    xml = tree(
        f"<list>{EMMA.format('<x/>')}{EMMA.format('<e:x/>')}{EMMA.format('<x/>')}<v:textbox><w:x/></v:textbox></list>"
    )
    _, second, _, fourth = xml.children(xml.root)
    issues = json.loads(analyze(xml))["issues"]
    assert [issue["node"] for issue in issues if issue["rule_id"] == "child-particle"] == [fourth, second]


def test_threads_that_race_to_compile_the_model_agree():
    code = """
import sys, threading
from concurrent.futures import ThreadPoolExecutor
from tavix._core import Xml, analyze
xml, start = Xml(sys.stdin.buffer.read()), threading.Barrier(4)
def report(_):
    start.wait()
    return analyze(xml)
print(*set(ThreadPoolExecutor(4).map(report, range(4))), end="")
"""
    data = markup("<w:body><w:p><w:r><w:rPr><w:b w:val='x'/></w:rPr></w:r><w:pPr/></w:p><w:tbl/><w:sectPr/></w:body>")
    raced = subprocess.run([sys.executable, "-P", "-c", code], input=data, stdout=subprocess.PIPE, check=True)
    assert raced.stdout.decode() == analyze(Xml(data))
