"""What we write is valid, and python-docx and LibreOffice read in it what we meant."""

import pathlib
import re
import subprocess
import sys

import docx as python_docx
from support import libreoffice, showcase
from support.validation import package_issues

from tavix._core import NativeStory, Package

EXAMPLE = pathlib.Path(__file__).parents[1] / "examples" / "contract.py"

# In the notation of `libreoffice.Loaded.text`.
REVIEWED = """\
Agreement 合同 😀
The {{buyer}} pays within [-thirty-][+ten+] days.
Late payment bears interest.^
The <usual> terms & conditions apply.
[~Signed:~]\tAnn\vBob
Witnessed[- by nobody-][+
by Cy+]
Item
Price
{Widget}
[-100-][+120+]
See Late payment
Drafted by Ann
\ufffc
Imported annex"""


def view(text, name):
    """That notation in the "original" or "current" view."""
    hidden = {"original": r"\[\+.*?\+\]", "current": r"\[-.*?-\]"}[name]
    return re.sub(r"\[[-+~]|[-+~]\]", "", re.sub(hidden, "", text, flags=re.DOTALL))


def check_with_tavix(path, shown):
    """The saved file is valid, and both its views have the text that LibreOffice shows."""
    package = Package(path.read_bytes())
    assert package_issues(package) == []
    xml = package.xml(package.main_part)
    for name in "original", "current":
        ours = NativeStory(xml, xml.root, name).text
        assert ours.replace("\ufffc", "") == re.sub("[{}^\ufffc]", "", view(shown.text(), name))


def check_with_python_docx(path):
    document = python_docx.Document(str(path))
    title = document.paragraphs[0]
    assert (title.text, title.style.name, title.style.font.bold) == ("Agreement 合同 😀", "Title", True)
    assert (document.paragraphs[-1].text, document.paragraphs[-1].style.font.italic) == ("Imported annex", True)
    assert [cell.text for cell in document.tables[0].columns[0].cells] == ["Item", "Widget"]
    assert [(shape.width, shape.height) for shape in document.inline_shapes] == [(381_000, 190_500)]
    assert document.sections[0].header.paragraphs[0].text == "Confidential"
    assert document.core_properties.title == "Sale of widgets"


def test_every_feature_and_its_redline(tmp_path):
    agreement = showcase.agreement()
    packages = {
        "agreement": agreement,
        "reviewed": showcase.reviewed(agreement),
        "redline": showcase.redline(agreement),
    }
    paths = [tmp_path / f"{name}.docx" for name in packages]
    for package, path in zip(packages.values(), paths):
        package.save(str(path))
    loaded = libreoffice.load(paths, tmp_path)

    for path, shown in zip(paths, loaded.values()):
        check_with_tavix(path, shown)
        check_with_python_docx(path)
        assert view(shown.text(), "original") == view(REVIEWED, "original")
        assert sorted(shown.comments()) == [
            ("Ann", "Which one?\nName it.", False),
            ("Bob", "Birch.", False),
            ("Cy", "Checked.", True),
        ]
        assert shown.footnotes() == ["At 4% a year."]
        assert shown.select("//text:a/@xlink:href") == [showcase.ADDRESS]
        assert (
            shown.select("//text:bookmark-start/@text:name | //text:bookmark-ref/@text:ref-name")
            == ["late_payment"] * 2
        )
        assert shown.select("//text:list-item/@text:start-value") == ["7"]
        assert shown.select("//style:header/text:p/text()") == ["Confidential"]

    date = showcase.DATE.removesuffix("Z")
    assert loaded["agreement"].changes() == []
    assert loaded["reviewed"].text() == REVIEWED
    assert loaded["reviewed"].changes() == [(author, date) for author in "Ann Ann Cy Bob Bob Bob Bob".split()]
    assert view(loaded["redline"].text(), "current") == view(REVIEWED, "current")
    assert all(change in loaded["redline"].text() for change in ("[-thirty-][+ten+]", "[~Signed:~]", "[-100-][+120+]"))
    assert set(loaded["redline"].changes()) == {("Dee", date)}


def test_the_example_writes_a_redline(tmp_path):
    printed = subprocess.run(
        [sys.executable, "-P", EXAMPLE, tmp_path], stdout=subprocess.PIPE, text=True, check=True
    ).stdout
    assert "del 'thirty'\n  ins 'fourteen'" in printed

    loaded = libreoffice.load([tmp_path / f"{name}.docx" for name in ("original", "revised", "redline")], tmp_path)
    redline = loaded["redline"]
    check_with_tavix(tmp_path / "redline.docx", redline)
    assert "within [-thirty-][+fourteen+] days" in redline.text()
    assert view(redline.text(), "original") == loaded["original"].text()
    assert view(redline.text(), "current") == loaded["revised"].text()
    assert redline.comments() == [("Ann Archer", "Birch & Co. may ask for Scots law.", False)]
    assert redline.footnotes() == ["Value added tax is charged on top."]
