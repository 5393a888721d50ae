from harness import Row, best_times, scaling
from support.definitions import abstract_num, num, numbering, style, styles
from support.packages import package_of

from tavix._core import Level, Package, numbering_add, numbering_get, style_add, style_find, style_get

LEVELS = [Level()]


def with_styles(count):
    return package_of(styles=styles(*(style(f"S{i}", name=f"Style {i}") for i in range(count))))


def with_lists(count):
    return package_of(numbering=numbering(*map(abstract_num, range(count)), *(num(i + 1, i) for i in range(count))))


def adding_styles(count):
    return lambda package: [style_add(package, f"S{i}", None, "paragraph", None, [], []) for i in range(count)]


def getting_styles(count):
    return (lambda package: [style_get(package, f"S{i}") for i in range(count)]), lambda: with_styles(count)


def finding_styles(count):
    return (lambda package: [style_find(package, f"Style {i}", None) for i in range(count)]), lambda: with_styles(count)


def adding_lists(count):
    return (lambda package: [numbering_add(package, LEVELS) for _ in range(count)]), Package.new


def getting_lists(count):
    return (lambda package: [numbering_get(package, i + 1) for i in range(count)]), lambda: with_lists(count)


def restarting(count):
    def setup():
        package = Package.new()
        return numbering_add(package, LEVELS)

    def work(first):
        for _ in range(count):
            first = first.restart(5, 0)

    return work, setup


def calls_among(many, few, calls, make, call, what, warm=None):
    """The same calls on a package that has `many` of something against one that has `few`. The set-up makes `warm`
    of the calls first, or all of them: a part is walked while it is asked only a few times and indexed once the
    walks have cost about as much as reading it, which leaves the calls to meet what a package keeps once it has
    been asked them."""

    def job(count):
        def work(package):
            return [call(package, i) for i in range(calls)]

        def setup():
            package = make(count)
            for i in range(calls if warm is None else warm):
                call(package, i)
            return package

        return work, setup

    return Row(
        f"{calls} calls among {many:,} {what}", f"the same among {few}", *best_times(job(many), job(few)), target=2
    )


def rows():
    yield scaling("Add 1,000 styles one by one", lambda count: (adding_styles(count), Package.new), 1000, target=5)
    yield scaling("Get each of 1,000 styles by id", getting_styles, 1000, target=5)
    yield scaling("Find each of 1,000 styles by name", finding_styles, 1000, target=5)
    yield scaling("Add 1,000 lists one by one", adding_lists, 1000, target=5)
    yield scaling("Get each of 1,000 lists by id", getting_lists, 1000, target=5)
    yield scaling("Restart a list 1,000 times", restarting, 1000, target=5)
    yield calls_among(4000, 250, 200, with_styles, lambda package, i: style_get(package, f"S{i}"), "styles, style_get")
    # Each call adds a list; lists are indexed on the second call, so two leave the package at its size.
    yield calls_among(
        4000, 250, 100, with_lists, lambda package, _: numbering_add(package, LEVELS), "lists, numbering_add", warm=2
    )
