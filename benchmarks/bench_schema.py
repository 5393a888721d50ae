from harness import Row, in_fresh_process, scaling
from support.markup import W, markup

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


def rows():
    peer = first_call("", "import docx")
    yield Row("Import the module", "import docx", first_call("", "import tavix._core"), peer, None)
    first_query = first_call(NEW_BODY, f"xml.attach_xml(1, {markup(PARAGRAPH)!r})")
    yield Row("First schema query of a process: place a paragraph", "import docx", first_query, peer, 1)
    yield scaling("Put 80,000 paragraphs into schema order", reordering, 80_000)
