"""Finds or downloads the pinned third-party files, and checks each against its SHA-256."""

import hashlib
import http.client
import os
import tempfile
import urllib.request
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path
from typing import NamedTuple

FOLDER_VARIABLE = "TAVIX_STANDARDS_DIR"
PARALLEL_DOWNLOADS = 8
TIMEOUT_SECONDS = 60


class Pin(NamedTuple):
    sha256: str
    path: str
    url: str

    def accepts(self, content: bytes) -> bool:
        return hashlib.sha256(content).hexdigest() == self.sha256


class Unavailable(Exception):
    """A pinned file cannot be had as it was pinned."""

    def __init__(self, pin: Pin, reason: str):
        super().__init__(
            f"{pin.path} {reason}.\n"
            f"Get it from {pin.url} (SHA-256 {pin.sha256}), keep it as {pin.path} in a folder "
            f"with the other files of data/SOURCES, and name that folder in {FOLDER_VARIABLE}."
        )


def obtain(checkout: Path) -> dict[str, Path]:
    """Where a verified copy of each file of data/SOURCES lies, by its pinned path."""
    lines = (checkout / "data" / "SOURCES").read_text(encoding="utf-8").splitlines()
    pins = [Pin(*line.split()) for line in lines]
    folder = _supplied_folder(checkout)
    if folder is not None:
        return {pin.path: _verified(pin, folder) for pin in pins}
    with ThreadPoolExecutor(PARALLEL_DOWNLOADS) as pool:
        return {pin.path: copy for pin, copy in zip(pins, pool.map(_cached, pins))}


def _supplied_folder(checkout: Path) -> Path | None:
    if named := os.environ.get(FOLDER_VARIABLE):
        return checkout / named  # The build runs elsewhere, so a relative name starts at the checkout.
    beside = checkout.parent / "shared" / "standards"
    return beside if beside.is_dir() else None


def _verified(pin: Pin, folder: Path) -> Path:
    file = folder / pin.path
    if not file.is_file():
        raise Unavailable(pin, f"is missing from {folder}")
    if not pin.accepts(file.read_bytes()):
        raise Unavailable(pin, f"in {folder} does not have its pinned SHA-256")
    return file


def _cached(pin: Pin) -> Path:
    cache = Path(os.environ.get("XDG_CACHE_HOME") or Path.home() / ".cache") / "tavix" / "standards"
    file = cache / pin.sha256
    if not (file.is_file() and pin.accepts(file.read_bytes())):
        _store(_download(pin), file)
    return file


def _download(pin: Pin) -> bytes:
    try:
        with urllib.request.urlopen(pin.url, timeout=TIMEOUT_SECONDS) as response:
            content = response.read()
    except (OSError, http.client.HTTPException) as error:
        raise Unavailable(pin, f"could not be downloaded ({error})") from error
    if not pin.accepts(content):
        raise Unavailable(pin, "as downloaded does not have its pinned SHA-256")
    return content


def _store(content: bytes, file: Path) -> None:
    """Writes by renaming, so that a concurrent build never sees half a file."""
    file.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.NamedTemporaryFile(dir=file.parent, delete=False) as temporary:
        temporary.write(content)
    os.replace(temporary.name, file)
