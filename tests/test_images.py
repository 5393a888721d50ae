"""Adding pictures: their size, their parts and their drawings."""

import io
import struct

import docx
import pytest
from lxml import etree
from support import refused
from support.images import gif, jfif, jpeg, jpeg_segment, png, png_chunk, png_density, png_header
from support.markup import NAMESPACES, PREFIXES, W, element_at
from support.packages import MAIN, package_of, relationship_type, signed
from support.parts import relate
from support.validation import package_issues

from tavix._core import Package

WP, PIC = PREFIXES["wp"], PREFIXES["pic"]
PIXEL = 9525  # At 96 dots per inch.

UNRECOGNISED = "Unrecognised image format; supply content_type, width and height"
EXTENTS_REQUIRED = "Image extents are required when the format is not recognised"
NOT_POSITIVE = "Image extents must be positive EMUs"
TOO_LARGE = "Image extents exceed the largest drawing size"
UNSCALABLE = "Image extents are too large to scale"
LARGEST_SIDE = 27_273_042_316_900  # The most that wp:extent allows.
MOST_PIXELS = LARGEST_SIDE // PIXEL


def attributes(drawing, local):
    return etree.fromstring(drawing.bytes()).find(f".//{{*}}{local}").attrib


def next_id(package):
    return int(attributes(package.part(MAIN).add_image(png()), "docPr")["id"])


def picture(id):
    return f'<wp:docPr xmlns:wp="{WP}" id="{id}"/>'


def test_the_drawing_is_exactly_this_and_belongs_to_no_part():
    package = Package.new()
    body = package.read_part(MAIN)
    drawing = package.part(MAIN).add_image(png(2, 3), description='"A" & {b}\n')
    names = 'id="1" name="Picture 1" descr="&quot;A&quot; &amp; {b}&#10;"'
    expected = (
        f'<w:drawing xmlns:w="{W}" xmlns:wp="{WP}" xmlns:a="{NAMESPACES["a"]}" '
        f'xmlns:pic="{PIC}" xmlns:r="{NAMESPACES["r"]}">\n'
        '<wp:inline distT="0" distB="0" distL="0" distR="0">\n'
        '<wp:extent cx="19050" cy="28575"/><wp:effectExtent l="0" t="0" r="0" b="0"/>\n'
        f'<wp:docPr {names}/><wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect="1"/></wp:cNvGraphicFramePr>\n'
        f'<a:graphic><a:graphicData uri="{PIC}">\n'
        f"<pic:pic><pic:nvPicPr><pic:cNvPr {names}/><pic:cNvPicPr/></pic:nvPicPr>\n"
        '<pic:blipFill><a:blip r:embed="rId1"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>\n'
        '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="19050" cy="28575"/></a:xfrm>\n'
        '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>\n'
        "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>"
    )
    assert (drawing.bytes().decode(), drawing.revision) == (expected, 0)
    assert package.read_part(MAIN) == body


def test_placed_pictures_validate_and_reach_another_reader():
    package = package_of("<w:p><w:r/></w:p>")
    main, data = package.part(MAIN), [png(4, 2), jpeg(3, 5), gif(7, 1)]
    for index, image in enumerate(data):
        drawing = main.add_image(image)
        drawing.copy_to(drawing.root, main.xml, element_at(main.xml, "w:r"), index)
    assert package_issues(Package(package.bytes())) == []

    document = docx.Document(io.BytesIO(package.bytes()))
    assert [(shape.width / PIXEL, shape.height / PIXEL) for shape in document.inline_shapes] == [(4, 2), (3, 5), (7, 1)]
    parts = [document.part.related_parts[id] for id in document.element.xpath("//a:blip/@r:embed")]
    assert [(part.content_type, part.blob) for part in parts] == list(
        zip(["image/png", "image/jpeg", "image/gif"], data)
    )


SIZES = {
    "png at 72 by 96 dpi": (png(100, 1, png_chunk(b"gAMA", b"1234") + png_density(2835, 3780)), {}, (1_270_000, PIXEL)),
    "png with half a dpi, rounded up": (png(64, 1, png_density(2500, 1)), {}, (914_400, PIXEL)),
    "png with a density in no unit": (png(1, 1, png_density(2835, 2835, unit=0)), {}, (PIXEL, PIXEL)),
    "png cut within its density": ((png_header(1, 1) + png_density(2835, 2835))[:-5], {}, (PIXEL, PIXEL)),
    "png whose chunk length would wrap": (
        png_header(1, 1) + struct.pack(">I4s", 2**32 - 12, b"junk"),
        {},
        (PIXEL, PIXEL),
    ),
    "png of the largest size": (png_header(MOST_PIXELS, 1), {}, (MOST_PIXELS * PIXEL, PIXEL)),
    "jpeg in dots per centimetre": (jpeg(300, 1, jfif(118, 0, unit=2)), {}, (914_400, PIXEL)),
    "jpeg in dots per inch, rounded": (jpeg(1, 2, jfif(7, 72, unit=1)), {}, (130_629, 25_400)),
    "jpeg with a density in no unit": (jpeg(2, 1, jfif(72, 72, unit=0)), {}, (2 * PIXEL, PIXEL)),
    "progressive jpeg after a table": (
        jpeg(2, 1, jpeg_segment(0xC4, bytes(range(9))), frame=0xC2),
        {},
        (2 * PIXEL, PIXEL),
    ),
    "gif": (gif(10, 258, b"87a"), {}, (95_250, 258 * PIXEL)),
    "width only": (png(200, 100), {"width": 952_501}, (952_501, 476_250)),
    "height only": (png(200, 100), {"height": 3}, (6, 3)),
    "both": (png(200, 100), {"width": 1, "height": LARGEST_SIDE}, (1, LARGEST_SIDE)),
    "scaled to the largest": (png(1, 2), {"height": LARGEST_SIDE}, (LARGEST_SIDE // 2, LARGEST_SIDE)),
    "both, for no pixels": (png_header(0, 1), {"width": 5, "height": 6}, (5, 6)),
}


@pytest.mark.parametrize(("image", "given", "size"), SIZES.values(), ids=SIZES)
def test_size(image, given, size):
    extent = attributes(Package.new().part(MAIN).add_image(image, **given), "extent")
    assert (int(extent["cx"]), int(extent["cy"])) == size


REFUSALS = {
    "no format": (b"BM", {"width": 1, "height": 1}, UNRECOGNISED),
    "jpeg that loses its markers": (jpeg(segments=b"\0"), {}, UNRECOGNISED),
    "no format and one extent": (b"BM", {"content_type": "image/bmp", "width": 1}, EXTENTS_REQUIRED),
    "no pixels": (gif(1, 0), {"width": 1}, EXTENTS_REQUIRED),
    "zero": (png(), {"width": 0}, NOT_POSITIVE),
    "negative": (png(), {"width": 1, "height": -1}, NOT_POSITIVE),
    "scaled to nothing": (png(200, 100), {"width": 1}, NOT_POSITIVE),
    "scaled from nothing": (png(1, 1, png_density(2**32 - 1, 3780)), {"width": 1}, NOT_POSITIVE),
    "scaled beyond 64 bits": (png_header(2**32 - 1, 1), {"height": LARGEST_SIDE}, UNSCALABLE),
    "too large to scale from": (png(), {"height": 2**63 - 1}, TOO_LARGE),
    "given too large": (png(), {"width": 1, "height": LARGEST_SIDE + 1}, TOO_LARGE),
    "given too large for no format": (b"BM", {"content_type": "image/bmp", "width": 2**63 - 1, "height": 1}, TOO_LARGE),
    "scaled too large": (png(1, 2), {"width": LARGEST_SIDE // 2 + 1}, TOO_LARGE),
    "too many pixels": (png_header(MOST_PIXELS + 1, 1), {}, TOO_LARGE),
    "the most pixels": (png_header(1, 2**32 - 1), {}, TOO_LARGE),
    "description": (png(), {"description": "\0"}, "Illegal XML character"),
    "content type": (png(), {"content_type": "png"}, "Invalid content type"),
}


@pytest.mark.parametrize(("image", "given", "message"), REFUSALS.values(), ids=REFUSALS)
def test_a_refused_image_changes_nothing(image, given, message):
    package = Package.new()
    before = package.bytes()
    with refused(ValueError, message):
        package.part(MAIN).add_image(image, **given)
    assert package.bytes() == before


@pytest.mark.parametrize(
    ("image", "header"), [(png(1, 1, png_density(1, 1)), 24), (jpeg(), 29), (gif(), 10)], ids=["png", "jpeg", "gif"]
)
def test_an_image_is_recognised_as_soon_as_its_size_can_be_read(image, header):
    main = Package.new().part(MAIN)
    for length in range(header):
        with refused(ValueError, UNRECOGNISED):
            main.add_image(image[:length])
    for length in range(header, len(image)):
        assert attributes(main.add_image(image[:length]), "extent") == {"cx": str(PIXEL), "cy": str(PIXEL)}


def test_parts_that_cannot_show_a_picture():
    package = Package.new()
    stale = package.part(MAIN)
    stale.replace(stale.read_bytes())
    before = package.bytes()
    with refused(ReferenceError, "Package part was removed or replaced"):
        stale.add_image(png())
    with refused(ValueError, "Signed packages are read-only; only unchanged pass-through saving is supported"):
        signed(package).part(MAIN).add_image(png())
    assert package.bytes() == before

    relate(package, "header", "/header.xml", "<w:hdr/>")
    package.add_relationship("/header.xml", "a:b", MAIN)
    metadata = package.part("/_rels/header.xml.rels")
    with refused(ValueError, "Use content-type/relationship operations for OPC metadata"):
        metadata.add_image(png())
    assert package.read_part("/word/media/image1.png") == png()
    package.remove_part("/header.xml")
    with refused(KeyError, "No such OPC part: /_rels/header.xml.rels"):
        metadata.add_image(b"")


def test_media_parts_are_named_beside_the_main_part_by_their_content_type():
    package = Package.new()
    package.add_part("/word/media/IMAGE1.png", "image/png", png())
    header = relate(package, "header", "/elsewhere/header.xml", "<w:hdr/>")
    types = ["image/png", "image/jpeg", "image/svg+xml", "image/x-emf", "image/png"]
    embedded = [attributes(header.add_image(png(), type), "blip")[f"{{{NAMESPACES['r']}}}embed"] for type in types]

    uris = ["/word/media/image" + name for name in ("2.png", "1.jpeg", "1.svg", "1.bin", "3.png")]
    assert package.relationships(header.uri) == [
        {"id": id, "type": relationship_type("image"), "target": uri, "target_mode": "Internal"}
        for id, uri in zip(embedded, uris)
    ]
    assert [package.content_type(uri) for uri in uris] == types


def test_drawing_ids_go_on_from_the_largest_in_any_story():
    package = package_of("".join(map(picture, [3, -20, "x", " 30", 2**32])) + '<w:docPr id="40"/>')
    relate(
        package,
        "footnotes",
        "/word/footnotes.xml",
        f"<w:footnotes><w:footnote>{picture('+7')}</w:footnote></w:footnotes>",
    )
    relate(package, "styles", "/word/styles.xml", f"<w:styles>{picture(50)}</w:styles>")
    assert [next_id(package), next_id(package)] == [8, 9]


def test_drawing_ids_run_out_rather_than_wrap():
    nearly = package_of(picture(2**32 - 2))
    assert next_id(nearly) == 2**32 - 1
    for package in nearly, package_of(picture(2**32 - 1)):
        with refused(ValueError, "No drawing id is left"):
            next_id(package)
