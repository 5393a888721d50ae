from harness import Row, best_times, in_fresh_process, scaling
from support.markup import W, element_at, markup

from tavix._core import Xml, reorder_children

PARAGRAPH = "<w:p><w:r><w:t>Text</w:t><w:rPr><w:i/><w:b/></w:rPr></w:r><w:pPr/></w:p>"
NEW_BODY = f"from tavix._core import Xml; xml = Xml({markup('<w:document><w:body/></w:document>')!r})"


def first_call(setup, work, rounds=7):
    """The least milliseconds of CPU time that the code `work` takes in a fresh process that ran `setup`."""
    code = f"import time\n{setup}\nstart = time.process_time()\n{work}\nprint((time.process_time() - start) * 1000)"
    return min(in_fresh_process(code) for _ in range(rounds))


def reordering(count):
    data = f"<w:body xmlns:w='{W}'>{PARAGRAPH * count}</w:body>".encode()
    return lambda xml: reorder_children(xml, xml.root, deep=True), lambda: Xml(data)


def body_of(count):
    """A document whose body holds `count` paragraphs and the section properties that must stay last."""
    xml = Xml(markup(f"<w:document><w:body>{PARAGRAPH * count}<w:sectPr/></w:body></w:document>"))
    return xml, element_at(xml, "w:body")


def attaching(count, attach, calls=None):
    """`calls` attaches (by default `count`) without index to a body of `count` paragraphs. With `calls`, one
    more comes first, untimed: the one that meets the body first reads its children whole."""
    data = markup(PARAGRAPH)
    source = Xml(data)

    def attach_one(xml, parent):
        if attach == "xml":
            xml.attach_xml(parent, data)
        else:
            xml.attach_element(parent, source, source.root)

    def work(body):
        for _ in range(count if calls is None else calls):
            attach_one(*body)

    def setup():
        body = body_of(count)
        if calls is not None:
            attach_one(*body)
        return body

    return work, setup


def rows():
    peer = first_call("", "import docx")
    yield Row("Import the module", "import docx", first_call("", "import tavix._core"), peer, None)
    first_query = first_call(NEW_BODY, f"xml.attach_xml(1, {markup(PARAGRAPH)!r})")
    yield Row("First schema query of a process: place a paragraph", "import docx", first_query, peer, 1)
    yield scaling("Put 80,000 paragraphs into schema order", reordering, 80_000)
    yield scaling("Attach 4,000 paragraphs to a body of 4,000", lambda count: attaching(count, "xml"), 4000, target=5)
    yield scaling(
        "Attach copies of 4,000 paragraphs to a body of 4,000",
        lambda count: attaching(count, "element"),
        4000,
        target=5,
    )
    calls = 200
    large, small = best_times(attaching(16_000, "xml", calls), attaching(1000, "xml", calls))
    yield Row("Attach a paragraph to a body of 16,000 paragraphs", "to one of 1,000", large, small, 2)
