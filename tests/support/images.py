"""Tiny generated images."""

import struct
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_chunk(kind, content=b""):
    return struct.pack(">I", len(content)) + kind + content + struct.pack(">I", zlib.crc32(kind + content))


def png_header(width, height):
    """The start of an 8-bit grey PNG, which may claim any size."""
    return PNG_SIGNATURE + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))


def png_density(x, y, unit=1):
    """The chunk that gives pixels per metre, or with unit 0 only their shape."""
    return png_chunk(b"pHYs", struct.pack(">IIB", x, y, unit))


def png(width=1, height=1, chunks=b"", grey=128):
    """A whole PNG of one colour, with `chunks` after its header."""
    rows = (b"\0" + bytes([grey]) * width) * height
    return png_header(width, height) + chunks + png_chunk(b"IDAT", zlib.compress(rows)) + png_chunk(b"IEND")


def jpeg_segment(marker, content=b""):
    return struct.pack(">BBH", 0xFF, marker, len(content) + 2) + content


def jfif(x, y, unit):
    """The segment that gives dots per inch (unit 1) or centimetre (2), or only their shape (0)."""
    return jpeg_segment(0xE0, b"JFIF\0\1\1" + struct.pack(">BHHBB", unit, x, y, 0, 0))


def jpeg(width=1, height=1, segments=jfif(1, 1, 0), frame=0xC0):
    """The headers of a JPEG, with `segments` before that of its frame. It has no pixels."""
    size = jpeg_segment(frame, struct.pack(">BHHB", 8, height, width, 1) + b"\1\x11\0")
    return b"\xff\xd8" + segments + size + jpeg_segment(0xDA, b"\1\1\0\0\x3f\0") + b"\xff\xd9"


def gif(width=1, height=1, version=b"89a"):
    """A whole GIF that sets one pixel of a screen of that size."""
    screen = struct.pack("<HHBBB", width, height, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
    return b"GIF" + version + screen + b",\0\0\0\0\1\0\1\0\0\2\2D\1\0;"
