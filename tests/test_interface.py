"""The public interface as a whole: its names, its signatures, its stub, and who holds the interpreter lock."""

import os
import pathlib
import re
import subprocess
import sys
import threading
import types

import pytest
from support.markup import W
from support.packages import package_of
from support.word import inserted, paragraph

from tavix import _core as core

REPOSITORY = pathlib.Path(__file__).parents[1]

CLASSES = """
Xml(data)
Package(data)
Part
NativeStory(xml, element, view="current")
NativeRange(story, start, end)
Style
Level(format=..., text=None, start=1, indent=None, hanging=360, restart=None)
NumberingInstance
Table(xml, node_id)
NativeComments(package)
NativeComment
NativeFootnotes(package)
NativeFootnote
NativeBookmarks(story)
NativeBookmark
NativeHyperlinks(package, story, part_uri=None)
NativeHyperlink
NativeProperties(package)
NativeSettings(package)
"""

FUNCTIONS = """
field(instruction, text, properties=None)
bookmark_name(text)
child_of_type(xml, parent, type_id)
on_off_attributes()
style_items(package)
style_get(package, style_id)
style_find(package, display_name, kind=None)
style_add(package, style_id, display_name, kind, based_on, paragraph, run)
numbering_items(package)
numbering_get(package, ident)
numbering_add(package, levels)
split(xml, paragraph, offset)
join_pair(xml, first, second)
namespace_bindings()
facade_enums()
facade_types()
analyze(xml, target="Microsoft365", dependencies=None, relationships=None, complete_dependencies=False)
element_type(xml, id)
check_element_type(xml, id, expected)
elements_of_type(xml, type_id=None, root=None)
count_elements(xml, type_id=None)
reorder_children(xml, parent, deep=False, strict=True)
typed_attribute(xml, id, type_id, property)
set_typed_attribute(xml, id, type_id, property, value)
declared_part(package, name, create=False)
add_declared_part(package, name)
package_stories(package)
validate_package(package, target="Microsoft365")
revision_ids(story)
revision_info(xml, id)
revision_properties(xml, id)
revision_apply(xml, id, accept)
revisions_apply(story, accept)
revisions_replace(story, span, text, author, date=None)
revisions_format(story, target, properties, author, date=None)
compare(original, revised, author, date=None)
import_content(source, elements, destination, parent, parent_id, index=None)
"""


def test_the_exported_names_in_order_with_their_signatures():
    *names, last = core.__all__
    exported = [getattr(core, name) for name in names]
    signatures = [item.__name__ + (item.__text_signature__ or "") for item in exported]
    assert signatures == (CLASSES + FUNCTIONS.lstrip()).strip().splitlines()
    assert {item.__module__ for item in exported} == {"tavix._core"}
    assert (last, core.__version__) == ("__version__", "0.1.5")
    assert {item.__name__: item.__doc__ for item in exported if item.__doc__} == {
        "Xml": "A handle to one XML tree, shared by standalone views and the containing package.",
        "Package": "The package retains every loaded XML part; cloned handles never copy document state.",
        "on_off_attributes": "Builder coercions come from enum values, not SDK type-name conventions.",
    }


def test_only_the_footnote_methods_document_themselves():
    classes = [getattr(core, name) for name in core.__all__[:19]]
    members = {f"{kind.__name__}.{name}": getattr(kind, name) for kind in classes for name in vars(kind)}
    documented = {name: member.__doc__ for name, member in members.items() if "__" not in name and member.__doc__}
    assert documented == {
        "NativeFootnotes.create": "A new note holding `blocks`, opened by an empty paragraph when the first block is not one.",
        "NativeFootnotes.add": "A new note whose reference mark follows `span`'s text.",
        "NativeFootnote.reference": "A detached run carrying this note's reference mark.",
        "NativeFootnote.delete": "Remove the note and every run referencing it; returns the number of references removed.",
    }


@pytest.mark.parametrize("name", [line for line in CLASSES.split() if line.isidentifier()])
def test_a_class_without_a_constructor_cannot_be_instantiated(name):
    kind = getattr(core, name)
    for make in (kind, lambda: object.__new__(kind)):
        with pytest.raises(TypeError):
            make()


def test_the_stub_agrees_with_the_module(tmp_path):
    build = str(pathlib.Path(core.__file__).parents[1])
    environment = {**os.environ, "PYTHONPATH": build, "MYPYPATH": build}
    command = [sys.executable, "-m", "mypy.stubtest", "tavix"]
    result = subprocess.run(command, cwd=tmp_path, env=environment, capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr


def test_the_example_in_the_readme_prints_what_it_says(tmp_path):
    code, output = re.search(
        r"```python\n(.*?)```\s+```text\n(.*?)```", (REPOSITORY / "README.md").read_text(), re.S
    ).groups()
    environment = {**os.environ, "PYTHONPATH": str(pathlib.Path(core.__file__).parents[1])}
    assert subprocess.check_output([sys.executable, "-c", code], cwd=tmp_path, env=environment, text=True) == output


def subject():
    """A fresh document and the handles into it that the calls below need."""
    package = package_of(paragraph("some text") * 500 + paragraph(inserted("new")))
    xml = package.xml(package.main_part)
    body = xml.element_children(xml.root)[0]
    story = core.NativeStory(xml, body)
    return types.SimpleNamespace(
        package=package,
        xml=xml,
        body=body,
        first=xml.children(body)[0],
        story=story,
        span=story.find("text"),
        whole=story.range(0, len(story.text)),
        revision=core.revision_ids(story)[0],
        plain=package_of(paragraph("other text")),
    )


def changed(xml):
    """`xml` after an edit that changes nothing, so that its bytes take serialising, not only a copy."""
    xml.remove_attribute(xml.root, "", "absent")
    return xml


def import_first(it):
    xml = it.plain.xml(it.plain.main_part)
    return core.import_content(it.package, [(it.xml, it.first)], it.plain, xml, xml.element_children(xml.root)[0])


RELEASING = {
    "NativeStory.find": lambda it: it.story.find("absent"),
    "NativeStory.text": lambda it: it.story.text,
    "NativeRange.replace": lambda it: it.span.replace("words"),
    "NativeRange.text": lambda it: it.whole.text,
    "Package.bytes": lambda it: changed(it.xml) and it.package.bytes(),
    "Xml.bytes": lambda it: changed(it.xml).bytes(),
    "Xml.subtree_bytes": lambda it: it.xml.subtree_bytes(it.body),
    "validate_package": lambda it: core.validate_package(it.package),
    "analyze": lambda it: core.analyze(it.xml),
    "compare": lambda it: core.compare(it.plain, it.plain, "Ann"),
    "import_content": import_first,
    "revision_ids": lambda it: core.revision_ids(it.story),
    "revision_apply": lambda it: core.revision_apply(it.xml, it.revision, True),
    "revisions_apply": lambda it: core.revisions_apply(it.story, True),
    "revisions_format": lambda it: core.revisions_format(it.story, it.first, f"<pPr xmlns='{W}'/>".encode(), "Ann"),
    "revisions_replace": lambda it: core.revisions_replace(it.story, it.span, "words", "Ann"),
}


def lets_another_thread_run(call, attempts):
    """Whether a thread that is waiting for the interpreter lock ever gets it while `call(subject())` runs."""
    state = types.SimpleNamespace(calling=False, seen=False)
    finished = threading.Event()

    def watch():
        while not finished.wait(1e-5):
            state.seen |= state.calling

    watcher = threading.Thread(target=watch)
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)  # So that the interpreter never hands the lock over of its own accord.
    watcher.start()
    try:
        for _ in range(attempts):
            it = subject()
            for _ in range(20_000):  # Holds the lock until the watcher is waiting for it.
                pass
            state.calling = True
            call(it)
            state.calling = False
            if state.seen:
                break
    finally:
        finished.set()
        watcher.join()
        sys.setswitchinterval(interval)
    return state.seen


@pytest.mark.parametrize("name", RELEASING)
def test_long_calls_release_the_interpreter_lock(name):
    assert lets_another_thread_run(RELEASING[name], attempts=20_000)


def test_other_calls_hold_the_interpreter_lock(tmp_path):
    path = str(tmp_path / "saved.docx")

    def calls(it):
        it.package.save(path)
        core.Xml(it.xml.document_text().encode())
        core.count_elements(it.xml)
        it.story.range(0, 1)

    assert not lets_another_thread_run(calls, attempts=20)
