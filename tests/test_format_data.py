"""The build's handling of the pinned format data, and what it generates from it."""

import functools
import hashlib
import json
import os
import subprocess
import sys
import threading
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from xml.dom import minidom

import pytest
from lxml import etree

TOOLS = Path(__file__).parent.parent / "tools"
sys.path.insert(0, str(TOOLS))

from format_data import loops, pins  # noqa: E402

FILES = {"sdk/one.json": b"[1]", "xsd/two.xsd": b"<two/>"}


def write_files(folder, files=FILES):
    for path, content in files.items():
        (folder / path).parent.mkdir(parents=True, exist_ok=True)
        (folder / path).write_bytes(content)
    return folder


def contents(located):
    return {path: file.read_bytes() for path, file in located.items()}


@pytest.fixture
def upstream(tmp_path):
    """A loopback server of FILES, with the folder it serves and the paths it was asked for."""

    class Handler(SimpleHTTPRequestHandler):
        def log_request(self, *_):
            server.asked.append(self.path)

    folder = write_files(tmp_path / "upstream")
    with ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder)) as server:
        server.folder, server.asked = folder, []
        threading.Thread(target=server.serve_forever, args=(0.01,)).start()
        yield server
        server.shutdown()


@pytest.fixture
def checkout(tmp_path, upstream, monkeypatch):
    """A checkout that pins FILES, with no folder of them at hand and an empty cache."""
    monkeypatch.delenv("TAVIX_STANDARDS_DIR", raising=False)
    monkeypatch.setenv("XDG_CACHE_HOME", str(tmp_path / "cache"))
    monkeypatch.setenv("no_proxy", "127.0.0.1")
    sources = "".join(
        f"{hashlib.sha256(content).hexdigest()}  {path}  http://127.0.0.1:{upstream.server_port}/{path}\n"
        for path, content in FILES.items()
    )
    return write_files(tmp_path / "checkout", {"data/SOURCES": sources.encode()})


def test_downloads_are_cached_and_a_damaged_copy_is_fetched_again(checkout, upstream):
    assert contents(pins.obtain(checkout)) == FILES
    assert sorted(upstream.asked) == ["/sdk/one.json", "/xsd/two.xsd"]

    upstream.asked.clear()
    pins.obtain(checkout)["xsd/two.xsd"].write_bytes(b"damaged")
    assert upstream.asked == []

    assert contents(pins.obtain(checkout)) == FILES
    assert upstream.asked == ["/xsd/two.xsd"]


def test_the_named_folder_comes_first_then_the_one_beside_the_checkout(checkout, upstream, tmp_path, monkeypatch):
    beside = write_files(tmp_path / "shared" / "standards")
    assert pins.obtain(checkout) == {path: beside / path for path in FILES}

    named = write_files(tmp_path / "named")
    monkeypatch.setenv("TAVIX_STANDARDS_DIR", str(named))
    assert pins.obtain(checkout) == {path: named / path for path in FILES}
    assert upstream.asked == []


@pytest.mark.parametrize(
    ("origin", "content", "reason"),
    [
        ("folder", None, "is missing from"),
        ("folder", b"<altered/>", "does not have its pinned SHA-256"),
        ("server", None, "could not be downloaded"),
        ("server", b"<altered/>", "does not have its pinned SHA-256"),
    ],
)
def test_a_missing_or_altered_file_is_refused_by_name(checkout, upstream, tmp_path, origin, content, reason):
    folder = upstream.folder if origin == "server" else write_files(tmp_path / "shared" / "standards")
    if content is None:
        (folder / "xsd/two.xsd").unlink()
    else:
        write_files(folder, {"xsd/two.xsd": content})

    with pytest.raises(pins.Unavailable, match=rf"(?s)^xsd/two\.xsd .*{reason}.*TAVIX_STANDARDS_DIR"):
        pins.obtain(checkout)
    assert content not in [file.read_bytes() for file in tmp_path.glob("cache/tavix/standards/*")]


def run_generator(folder, **environment):
    # The sanitizers have nothing to find in a plain interpreter.
    inherited = {name: value for name, value in os.environ.items() if name not in ("LD_PRELOAD", "PYTHONMALLOC")}
    command = [sys.executable, "-B", TOOLS / "generate_data.py", folder]
    return subprocess.run(command, env=inherited | environment, capture_output=True, text=True)


@pytest.fixture(scope="module")
def generated(tmp_path_factory):
    folder = tmp_path_factory.mktemp("generated")
    run_generator(folder, PYTHONHASHSEED="1").check_returncode()
    return folder


def test_the_generator_stops_without_its_input(tmp_path):
    result = run_generator(tmp_path / "out", TAVIX_STANDARDS_DIR=str(tmp_path))
    assert result.returncode == 1
    assert result.stderr.startswith("error: sdk/namespaces.json is missing from")
    assert not (tmp_path / "out").exists()


def test_the_generator_is_deterministic(generated, tmp_path):
    run_generator(tmp_path, PYTHONHASHSEED="2").check_returncode()
    assert (tmp_path / "embedded.cpp").read_bytes() == (generated / "embedded.cpp").read_bytes()


def test_the_model_holds_all_of_the_published_data(generated):
    sections = {file.stem: json.loads(file.read_bytes()) for file in generated.glob("model/*.json")}
    types = [json.loads(line) for line in (generated / "model/types.jsonl").read_bytes().splitlines()]
    attributes = [attribute for record in types for attribute in record["attributes"]]

    assert {name: len(section) for name, section in sections.items()} == {
        "enums": 582,
        "namespaces": 168,
        "parts": 128,
        "semantics": 948,
        "simple_types": 91,
        "source": 5,
    }
    assert (len(types), len(attributes)) == (4315, 10228)
    assert sum(record["particle"] is not None for record in types) == 2122
    assert sum(record["unresolved_base"] is not None for record in types) == 10

    enum_types = {f"EnumValue<{enum['full_name']}>" for enum in sections["enums"].values()}
    assert {each["Type"] for each in attributes if each["Type"].startswith("EnumValue<")} <= enum_types


def test_the_repaired_schemas_compile_together_without_a_warning(generated):
    roots = {file: etree.parse(file).getroot() for file in sorted(generated.glob("xsd/*.xsd"))}
    driver = etree.Element("{http://www.w3.org/2001/XMLSchema}schema")
    for file, root in roots.items():
        location = {"namespace": root.get("targetNamespace"), "schemaLocation": file.as_uri()}
        etree.SubElement(driver, "{http://www.w3.org/2001/XMLSchema}import", location)

    assert len(roots) == 23
    assert sum(len(root.findall("{*}element")) for root in roots.values()) == 74
    assert list(etree.XMLSchema(driver).error_log) == []


def test_the_groups_of_a_body_are_left_without_loops_of_their_own(generated):
    wml = etree.parse(generated / "xsd/wml.xsd")
    assert wml.xpath("/*/*[local-name() = 'group'][.//@maxOccurs = 'unbounded']/@name") == ["EG_RPrContent"]


LOOP = "maxOccurs='unbounded'"


@pytest.mark.parametrize(
    ("kind", "least", "uses", "is_removed"),
    [
        ("choice", 0, f"<group ref='g' {LOOP}/>", True),
        ("choice", 1, f"<choice {LOOP}><group ref='g'/><any/></choice>", True),
        ("choice", 2, f"<group ref='g' {LOOP}/>", False),
        ("choice", 0, f"<group ref='g' {LOOP}/><group ref='g'/>", False),
        ("choice", 0, "<group ref='g' maxOccurs='6'/>", False),
        ("choice", 0, f"<sequence {LOOP}><group ref='g'/><any/></sequence>", False),
        ("sequence", 0, f"<group ref='g' {LOOP}/>", False),
    ],
)
def test_a_loop_is_removed_only_where_that_accepts_the_same_documents(kind, least, uses, is_removed):
    schema = minidom.parseString(
        "<schema xmlns='s' targetNamespace='s'>"
        f"<group name='g'><{kind}><element minOccurs='{least}' {LOOP}/><any/></{kind}></group>"
        f"<complexType><sequence>{uses}<any/></sequence></complexType></schema>"
    )
    loops.simplify([schema.documentElement])
    assert schema.getElementsByTagName("element")[0].hasAttribute("maxOccurs") != is_removed


def test_the_notices_carry_the_sdk_licence(generated):
    licence = pins.obtain(TOOLS.parent)["sdk/LICENSE"].read_text(encoding="utf-8-sig").strip()
    assert licence in (generated / "THIRD_PARTY_NOTICES.txt").read_text(encoding="utf-8")
