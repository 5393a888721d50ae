"""Builds the schema model from the Open XML SDK's schema data.

Each section is a JSON text of its own, and each type a line of its own, so that the module parses only what a process
uses.
"""

import json
from collections.abc import Iterator
from pathlib import Path
from typing import Any, NamedTuple

Record = dict[str, Any]

SOURCE = {
    "commit": "cd2b359ef824737edb93f1c6157c19551aae1e52",
    "date": "2026-07-21",
    "license": "MIT",
    "repo": "https://github.com/dotnet/Open-XML-SDK",
    "subject": "Bump actions/cache from 5.0.5 to 6.0.0 (#2106)",
}

PROSE_FIELDS = {"Summary", "Comments", "PropertyComments"}
ROOT_CLASSES = {"OpenXmlCompositeElement", "OpenXmlLeafElement", "OpenXmlLeafTextElement", "OpenXmlPartRootElement"}


class SchemaFile(NamedTuple):
    path: str
    class_namespace: str
    types: list[Record]
    enums: list[Record]


def generate(files: dict[str, Path], simple_types: Path) -> dict[str, str]:
    """The text of each file of the model, by file name."""
    namespaces = {entry["Prefix"]: entry["Uri"] for entry in _read(files["sdk/namespaces.json"])}
    schemas = list(_schema_files(files, namespaces))
    types = dict(sorted(_types(schemas).items()))
    lines = {type_id: _compact(record) for type_id, record in types.items()}
    sections = {
        "enums": _enums(schemas),
        "namespaces": namespaces,
        "parts": {part["Name"]: part for part in map(_read, _under("sdk/parts/", files).values())},
        "semantics": _read(files["sdk/schematrons.json"]),
        "simple_types": {name: value_type for value_type, names in _read(simple_types).items() for name in names},
        "source": SOURCE,
    }
    return {f"{name}.json": _compact(section) for name, section in sections.items()} | {
        "types.jsonl": "".join(line + "\n" for line in lines.values()),
        "type_directory.txt": "".join(_directory_line(each, types[each], line) for each, line in lines.items()),
    }


def _read(file: Path) -> Any:
    def without_prose(record: Record) -> Record:
        return {key: value for key, value in record.items() if key not in PROSE_FIELDS}

    return json.loads(file.read_text(encoding="utf-8-sig"), object_hook=without_prose)


def _compact(value: Any) -> str:
    """The form in which reports write JSON, since they quote the model's records."""
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"), sort_keys=True)


def _under(folder: str, files: dict[str, Path]) -> dict[str, Path]:
    return {path: files[path] for path in sorted(files) if path.startswith(folder)}


def _schema_files(files: dict[str, Path], namespaces: dict[str, str]) -> Iterator[SchemaFile]:
    class_namespaces = {
        namespaces.get(entry["Prefix"]): entry["Namespace"] for entry in _read(files["sdk/typed/namespaces.json"])
    }
    for path, file in _under("sdk/schemas/", files).items():
        data = _read(file)
        yield SchemaFile(path, class_namespaces[data["TargetNamespace"]], data.get("Types", []), data.get("Enums", []))


def _enums(schemas: list[SchemaFile]) -> dict[str, Record]:
    return {
        enum["Type"]: enum | {"full_name": f"{schema.class_namespace}.{enum['Name']}"}
        for schema in schemas
        for enum in schema.enums
    }


def _types(schemas: list[SchemaFile]) -> dict[str, Record]:
    """By type id. An abstract type may be declared by several files, always alike."""
    classes: dict[str, dict[str, Record]] = {}
    for schema in schemas:
        classes.setdefault(schema.class_namespace, {}).update((each["ClassName"], each) for each in schema.types)
    return {
        declared["Name"]: _type(declared, classes[schema.class_namespace])
        | {"source": {"path": schema.path, "pointer": f"/Types/{position}"}}
        for schema in schemas
        for position, declared in enumerate(schema.types)
    }


def _type(declared: Record, classes: dict[str, Record]) -> Record:
    base = declared["BaseClass"]
    is_text = declared.get("IsLeafText", False)
    return {
        "attributes": _attributes(declared, classes),
        "children": [child["Name"] for child in declared.get("Children", [])],
        "class_name": declared["ClassName"],
        "is_leaf": is_text or declared.get("IsLeafElement", False),
        "is_text": is_text,
        "particle": declared.get("Particle"),
        "unresolved_base": None if base in ROOT_CLASSES or base in classes else base,
        "validators": declared.get("Validators", []),
        "version": declared.get("Version", "Office2007"),
    }


def _attributes(declared: Record, classes: dict[str, Record]) -> list[Record]:
    """Those of the base, then the type's own."""
    base = classes.get(declared["BaseClass"])
    inherited = _attributes(base, classes) if base else []
    return inherited + [{"PropertyName": _default_property(each)} | each for each in declared.get("Attributes", [])]


def _default_property(attribute: Record) -> str:
    local = attribute["QName"].rpartition(":")[2]
    return local[:1].upper() + local[1:]


def _directory_line(type_id: str, record: Record, line: str) -> str:
    """What the module must know of a type before it reads the type's line. See src/schema/embedded.hpp."""
    content = "plain" if record["particle"] is None else "particle"
    return f"{type_id} {record['version']} {content} {len(line.encode())}\n"
