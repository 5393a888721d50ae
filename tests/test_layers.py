"""The shape of src/: includes run one way."""

import pathlib
import re

SOURCES = pathlib.Path(__file__).parents[1] / "src"
LAYERS = [*re.findall(r"subdir\('(\w+)'\)", (SOURCES / "meson.build").read_text()), "interpreter"]


def layer(path):
    """The entry and the bindings stand above every component."""
    return LAYERS.index("interpreter" if path.startswith(("module/bindings/", "module/entry")) else path.split("/")[0])


def test_a_component_includes_only_those_before_it_and_only_the_bindings_see_python():
    includes = [
        (file.relative_to(SOURCES).as_posix(), header)
        for file in SOURCES.rglob("*.[ch]pp")
        for header in re.findall(r'#include ["<](.*\.hpp|Python\.h)[">]', file.read_text())
    ]
    upwards = [
        (file, header)
        for file, header in includes
        if layer(file) < (LAYERS.index("interpreter") if header == "Python.h" else layer(header))
    ]
    assert includes and upwards == []


def test_the_fuzzers_and_the_native_tests_link_without_an_interpreter():
    repository = SOURCES.parent
    files = [file for folder in ("fuzz", "tests/native") for file in (repository / folder).rglob("*.[ch]pp")]
    upwards = [
        (file.relative_to(repository).as_posix(), header)
        for file in files
        for header in re.findall(r'#include ["<](module/.*|Python\.h)[">]', file.read_text())
    ]
    assert files and upwards == []
