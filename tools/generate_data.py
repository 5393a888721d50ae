#!/usr/bin/env python3
"""Generates the schema model, the XSD set, their embedding and the third-party notices. See data/README.md."""

import argparse
import sys
from pathlib import Path

from format_data import embedding, model, notices, pins, xsd

CHECKOUT = Path(__file__).resolve().parent.parent


def generate(pinned: dict[str, Path]) -> dict[str, str]:
    """The text of every output, by its path in the output folder."""
    sections = model.generate(pinned, CHECKOUT / "data" / "simple_types.json")
    published = {path.removeprefix("xsd/"): file for path, file in pinned.items() if path.startswith("xsd/")}
    schemas = xsd.generate(published | {file.name: file for file in CHECKOUT.glob("data/xsd/*.xsd")})
    return {
        **{f"model/{name}": text for name, text in sections.items()},
        **{f"xsd/{name}": text for name, text in schemas.items()},
        "THIRD_PARTY_NOTICES.txt": notices.generate(pinned["sdk/LICENSE"]),
        "embedded.cpp": embedding.generate(sections, schemas),
    }


def dependency_rule(target: Path, pinned: dict[str, Path]) -> str:
    """A rule in Make's syntax that has the build run this again when an input changes."""
    own = [CHECKOUT / "data" / "SOURCES", *CHECKOUT.glob("data/*.json"), *CHECKOUT.glob("data/xsd/*.xsd")]
    inputs = [*pinned.values(), *sorted(own), *sorted(CHECKOUT.glob("tools/format_data/*.py"))]
    escapes = str.maketrans({" ": r"\ ", "#": r"\#", "$": "$$"})
    return f"{str(target).translate(escapes)}: {' '.join(str(each).translate(escapes) for each in inputs)}\n"


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder", type=Path, help="where the outputs go")
    folder = parser.parse_args().folder
    try:
        pinned = pins.obtain(CHECKOUT)
    except pins.Unavailable as error:
        sys.exit(f"error: {error}")
    outputs = generate(pinned) | {"embedded.d": dependency_rule(folder / "embedded.cpp", pinned)}
    for path, text in outputs.items():
        (folder / path).parent.mkdir(parents=True, exist_ok=True)
        (folder / path).write_bytes(text.encode())


if __name__ == "__main__":
    main()
