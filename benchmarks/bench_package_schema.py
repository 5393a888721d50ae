from harness import scaling
from support.images import png
from support.packages import MAIN
from support.parts import relate

from tavix._core import Package, package_stories, validate_package


def on_headers(work):
    """`work` on a freshly opened package with that many headers."""

    def job(count):
        package = Package.new()
        for index in range(count):
            relate(package, "header", f"/word/header{index}.xml", "<w:hdr><w:p/></w:hdr>")
        data = package.bytes()
        return work, lambda: Package(data)

    return job


def pictures(count):
    image = png()
    return lambda main: [main.add_image(image) for _ in range(count)], lambda: Package.new().part(MAIN)


def rows():
    yield scaling("Validate a package of 4,000 parts", on_headers(validate_package), 4_000)
    yield scaling("List the stories of 4,000 parts", on_headers(package_stories), 4_000)
    yield scaling("Add 4,000 pictures", pictures, 4_000)
