"""The public interface as a whole: its names, its signatures, its stub, and who holds the interpreter lock."""

import ast
import functools
import inspect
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

# The order of registration, and so of `__all__`. Signatures are the stub's: stubtest and the test below hold the
# module to it.
CLASSES = """
Xml Package Part NativeStory NativeRange Style Level NumberingInstance Table NativeComments NativeComment
NativeFootnotes NativeFootnote NativeBookmarks NativeBookmark NativeHyperlinks NativeHyperlink NativeProperties
NativeSettings
""".split()

FUNCTIONS = """
field bookmark_name child_of_type on_off_attributes style_items style_get style_find style_add numbering_items
numbering_get numbering_add split join_pair namespace_bindings facade_enums facade_types analyze element_type
check_element_type elements_of_type count_elements reorder_children typed_attribute set_typed_attribute
declared_part add_declared_part package_stories validate_package revision_ids revision_info revision_properties
revision_apply revisions_apply revisions_replace revisions_format compare import_content
""".split()


def test_the_exported_names_in_order():
    assert core.__all__ == [*CLASSES, *FUNCTIONS, "__version__"]
    exported = [getattr(core, name) for name in core.__all__[:-1]]
    assert {item.__module__ for item in exported} == {"tavix._core"}
    assert core.__version__ == "0.1.5"
    assert {item.__name__: item.__doc__ for item in exported if item.__doc__} == {
        "Xml": "A handle to one XML tree, shared by standalone views and the containing package.",
        "Package": "The package retains every loaded XML part; cloned handles never copy document state.",
        "on_off_attributes": "Builder coercions come from enum values, not SDK type-name conventions.",
    }


def stub_parameters(function):
    """The names and default values of a stub function's parameters, without `self` and `cls`."""
    arguments = function.args
    named = [*arguments.posonlyargs, *arguments.args, *arguments.kwonlyargs]
    defaults = [None] * (len(arguments.posonlyargs) + len(arguments.args) - len(arguments.defaults))
    defaults += [*arguments.defaults, *arguments.kw_defaults]
    return [
        (argument.arg, inspect.Parameter.empty if default is None else ast.literal_eval(default))
        for argument, default in zip(named, defaults)
        if argument.arg not in ("self", "cls")
    ]


def stub_signatures():
    """Every callable of the stub, a constructor under the name of its class, a method under `Class.method`."""
    signatures = {}
    for node in ast.parse(pathlib.Path(core.__file__).with_name("_core.pyi").read_text()).body:
        if isinstance(node, ast.FunctionDef):
            signatures[node.name] = stub_parameters(node)
        for member in node.body if isinstance(node, ast.ClassDef) else []:
            decorators = [ast.unparse(decorator) for decorator in getattr(member, "decorator_list", [])]
            if isinstance(member, ast.FunctionDef) and not any(d.endswith(("property", "setter")) for d in decorators):
                name = node.name if member.name == "__new__" else f"{node.name}.{member.name}"
                signatures[name] = stub_parameters(member)
    return signatures


def test_signatures_and_defaults_are_the_stubs():
    """Stubtest compares the names of parameters, but neither constructors nor the values of defaults."""

    def runtime(name):
        item = functools.reduce(getattr, name.split("."), core)
        return [(each.name, each.default) for each in inspect.signature(item).parameters.values() if each.name != "self"]

    signatures = stub_signatures()
    assert set(FUNCTIONS) <= signatures.keys()
    assert {name: runtime(name) for name in signatures} == signatures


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


@pytest.mark.parametrize("name", sorted(set(CLASSES) - stub_signatures().keys()))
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


def readme_example():
    """The code of the README's example and what it prints."""
    pattern = r"```python\n(.*?)```\s+```text\n(.*?)```"
    return re.search(pattern, (REPOSITORY / "README.md").read_text(), re.S).groups()


def test_the_example_in_the_readme_prints_what_it_says(tmp_path):
    code, output = readme_example()
    environment = {**os.environ, "PYTHONPATH": str(pathlib.Path(core.__file__).parents[1])}
    assert subprocess.check_output([sys.executable, "-c", code], cwd=tmp_path, env=environment, text=True) == output


def test_the_example_in_the_readme_type_checks(tmp_path):
    (tmp_path / "example.py").write_text(readme_example()[0])
    environment = {**os.environ, "MYPYPATH": str(pathlib.Path(core.__file__).parents[1])}
    command = [sys.executable, "-m", "mypy", "--strict", "example.py"]
    result = subprocess.run(command, cwd=tmp_path, env=environment, capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr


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
