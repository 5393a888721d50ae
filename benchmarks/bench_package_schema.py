from harness import Row, best_times, scaling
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


def custom_items(count):
    """`count` new custom XML items set one by one on a package that has as many already."""

    def with_items():
        package = Package.new()
        for number in range(count):
            package.set_custom_xml(f"{{old-{number}}}", b"<data/>")
        return package.bytes()

    data = with_items()

    def opened():
        package = Package(data)
        package.set_custom_xml("{first}", b"<data/>")  # Reads the items that are there.
        return package

    return lambda package: [package.set_custom_xml(f"{{new-{number}}}", b"<data/>") for number in range(count)], opened


def new_items(count):
    return lambda package: [package.set_custom_xml(f"{{item-{number}}}", b"<data/>") for number in range(count)], (
        Package.new
    )


def rows():
    yield scaling("Validate a package of 4,000 parts", on_headers(validate_package), 4_000)
    yield scaling("List the stories of 4,000 parts", on_headers(package_stories), 4_000)
    yield scaling("Add 4,000 pictures", pictures, 4_000)
    yield scaling("Set 800 custom XML items one by one", new_items, 800, target=5)
    yield scaling("Set 800 custom XML items one by one beside 800 others", custom_items, 800, target=5)
    few = custom_items(20)[0]
    yield Row(
        "Set 20 custom XML items beside 800",
        "the same beside 50",
        *best_times((few, custom_items(800)[1]), (few, custom_items(50)[1])),
        2,
    )
