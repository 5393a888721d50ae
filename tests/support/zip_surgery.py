"""Looking at the records of an archive and tampering with them."""

import io
import struct
import zipfile

from support.packages import document_entries, zipped

FIELDS = {
    "end": {"disk": (4, "H"), "count_here": (8, "H"), "count": (10, "H"), "offset": (16, "I")},
    "local": {"signature": (0, "I"), "flags": (6, "H"), "method": (8, "H"), "size": (22, "I"), "name_size": (26, "H")},
    "central": {
        "signature": (0, "I"),
        "flags": (8, "H"),
        "method": (10, "H"),
        "crc": (16, "I"),
        "compressed_size": (20, "I"),
        "size": (24, "I"),
        "comment_size": (32, "H"),
        "attributes": (38, "I"),
        "offset": (42, "I"),
    },
}


def patched(data, record, name=None, **fields):
    """`data` with new values, or functions of the old ones, in the "end" record or a "local" or "central" header."""
    if record == "end":
        start = data.rindex(b"PK\5\6")
    else:
        start = data.rindex(name.encode()) - 46
        if record == "local":
            (start,) = struct.unpack_from("<I", data, start + 42)
    result = bytearray(data)
    for field, value in fields.items():
        offset, code = FIELDS[record][field]
        (old,) = struct.unpack_from(f"<{code}", data, start + offset)
        struct.pack_into(f"<{code}", result, start + offset, value(old) if callable(value) else value)
    return bytes(result)


def with_entry(name, content=b"", **details):
    """A document with one more entry, stored unless `details`, which are attributes of its ZipInfo, say otherwise."""
    info = zipfile.ZipInfo(name)
    for attribute, value in details.items():
        setattr(info, attribute, value)
    return zipped(document_entries(extra={info: content}))


def infos(data):
    """The ZipInfo of each entry by name, in archive order."""
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        return {info.filename: info for info in archive.infolist()}


def compressed_bytes(data, info):
    start = info.header_offset + 30 + sum(struct.unpack_from("<HH", data, info.header_offset + 26))
    return data[start : start + info.compress_size]
