"""What the parser accepts and refuses, and what the serialiser makes of it."""

import json

import pytest
from hypothesis import given, settings, strategies as st
from lxml import etree
from support import corpus, refused

from tavix._core import Xml

MIB = 1 << 20
XML_NS = "http://www.w3.org/XML/1998/namespace"
NOT_FOUND = "not found before end of input"


def rewritten(data):
    """The bytes of `data` after an edit that changes nothing."""
    tree = Xml(data)
    tree.remove_attribute(tree.root, "", "absent")
    return tree.bytes()


def expanded(name):
    """A name as lxml gives it, as the namespace name and the local name."""
    return etree.QName(name).namespace or "", etree.QName(name).localname


def canonical(data):
    """What lxml reads: every node with its names, attributes, text and the bindings in scope."""
    return [
        (node.tag, node.prefix, node.items(), node.nsmap, node.text, node.tail, len(node))
        for node in etree.fromstring(data).iter()
    ]


@corpus.each(corpus.archives())
def test_real_parts_come_back_verbatim_and_then_as_the_same_tree(path):
    for data in corpus.xml_parts(path).values():
        assert Xml(data).bytes() == data
        assert canonical(rewritten(data)) == canonical(data)


@pytest.mark.parametrize(
    "mark, codec, declared",
    [
        (b"\xff\xfe", "utf-16le", "UTF-16"),
        (b"\xfe\xff", "utf-16be", "utf-16be"),
        (b"", "utf-16le", "UTF-16LE"),
        (b"", "utf-16be", "UTF-16"),
        (b"\xef\xbb\xbf", "utf-8", "utf-8"),
        (b"\xef\xbb\xbf" * 2, "utf-8", "UTF-8"),
    ],
)
def test_every_encoding_is_kept_until_an_edit_and_then_becomes_utf8(mark, codec, declared):
    template = '<?xml version="1.0" encoding="{}" standalone="no"?><é a="€">\U0001f600</é>'
    data = mark + template.format(declared).encode(codec)
    assert Xml(data).bytes() == data
    assert rewritten(data) == template.format("UTF-8").encode()


@pytest.mark.parametrize(
    "source, written",
    [
        ("<a></a >", "<a/>"),
        (
            "<?xml version='1.0'?>\r\n<!--c\r--><a/> <?p   d\r\n?><?q?>",
            '<?xml version="1.0" encoding="UTF-8"?>\n<!--c\n--><a/> <?p   d\n?><?q?>',
        ),
        ("<a>x\r\n\r<![CDATA[<]]]]>&gt;&#13;&#x41;&apos;&quot;&amp;</a>", "<a>x\n\n&lt;]]&gt;&#13;A'\"&amp;</a>"),
        ("<a b = '\t\r\n\n>\"&#10;&#9;&#13;&apos;'\n/>", '<a b="   &gt;&quot;&#10;&#9;&#13;\'"/>'),
        (
            "<a p:x='1' xmlns:p='u'><b xmlns:p='u'/><c xmlns:p='v'/></a>",
            '<a xmlns:p="u" p:x="1"><b/><c xmlns:p="v"/></a>',
        ),
        ("<a xmlns='u' xml:lang='en'><b xmlns=''/></a>", '<a xmlns="u" xml:lang="en"><b xmlns=""/></a>'),
        ("<?xml-stylesheet a?><\u2070\U00010000\u00b7/>", "<?xml-stylesheet a?><\u2070\U00010000\u00b7/>"),
    ],
)
def test_serialised_form(source, written):
    assert rewritten(source.encode()).decode() == written
    assert Xml(source.encode()).document_text() == written


def test_a_name_follows_the_scope_it_stands_in():
    tree = Xml(b"<a xmlns='d' xmlns:p='u' a='1'><p:x/><b xmlns:p='v' xmlns='e'><p:x/><a/></b><p:x p:x='2'/></a>")
    assert [tree.qname(id)[0] for id in tree.element_ids()] == ["d", "u", "e", "v", "e", "u"]
    assert tree.attribute(0, "", "a") == "1"
    assert tree.attribute(5, "u", "x") == "2"
    assert json.loads(tree.node(2))["namespaces"] == [["", "e"], ["xml", XML_NS], ["p", "v"]]


def attribute_markup():
    """An attribute as a tag may hold it, with what may stand around and inside it, well formed or not."""
    spaces = st.sampled_from(["", " ", "\t", "\r\n", "  "])
    return st.tuples(
        st.sampled_from([" ", "\n", ""]),
        st.sampled_from(["b", "c", "w:b", "v:c", "b/", "=b"]),
        spaces,
        st.sampled_from(["=", ""]),
        spaces,
        st.sampled_from(["'", '"', ""]),
        st.sampled_from(["1", "x y", "x>y", "a&amp;b", "\t1\n", "urn:v", "&#60;", "<", "/"]),
        st.sampled_from(["'", '"']),
    ).map("".join)


@settings(max_examples=400)
@given(
    st.sampled_from(["a", "w:a", "v:a", "a:"]),
    # lxml refuses some namespace names that XML allows, so only these are declared.
    st.lists(st.one_of(attribute_markup(), st.sampled_from([" xmlns:v='urn:v'", ' xmlns="urn:d"'])), max_size=5),
    st.sampled_from(["", " ", "\n"]),
    st.sampled_from([">text</{}>", "/>", "/ >", "></{} >"]),
)
def test_tags_read_as_lxml_reads_them(name, attributes, space, end):
    tag = f"<{name}{''.join(attributes)}{space}{end.format(name)}"
    data = f"<r xmlns:w='urn:w'>{tag}</r>".encode()
    try:
        expected = canonical(data)
    except etree.XMLSyntaxError:
        with pytest.raises(ValueError):
            Xml(data)
    else:
        assert canonical(rewritten(data)) == expected


def test_tags_that_repeat_or_nearly_repeat_are_each_read_as_written():
    # Tags that recur, in an order that changes, among tags of one length that differ from the first of them
    # only between the bytes a quick look samples; then the same again where the prefix stands for another
    # namespace.
    variants = [f"<w:r w:a='{i:02}' w:b='{'x' * 12}' w:c='{'y' * 12}'/>" for i in range(40)]
    common = [variants[0], "<w:p w:b='1'>", "</w:p>", "<w:t/>", "<w:u w:v='2' w:w='3'/>"]
    tags = "".join(
        common[0] + common[1 + i % 2] + variants[i % 40] + common[3 + i % 3 // 2] + variants[(i * 13) % 40]
        for i in range(400)
    )
    data = f"<r xmlns:w='urn:w'><s>{tags}</s><s xmlns:w='urn:v'>{tags}<w:r/></s><w:r/></r>".encode()
    assert canonical(rewritten(data)) == canonical(data)
    tree = Xml(data)
    read = [json.loads(tree.node(id)) for id in tree.element_ids()]

    peer = list(etree.fromstring(data).iter())
    assert [tuple(node["qname"]) for node in read] == [expanded(node) for node in peer]
    assert [sorted(tuple(each) for each in node["attributes"]) for node in read] == [
        sorted((*expanded(name), value) for name, value in node.items()) for node in peer
    ]


@st.composite
def documents_of_few_tags(draw):
    """A document built from a few start tags, each used again and again in changing scopes and depths, with
    end tags that are now and then spaced, misnamed or cut short, and the whole now and then cut off."""
    tag = st.tuples(
        st.sampled_from(["a", "p:a", "q:a", "p:b", "a.b", "p:a-b-c-d-e-f-g-h"]),
        st.sampled_from(["", " x='1'", " p:x='1'", " p:x='1' q:x='2'", " x='a>b'", " x='/>' p:y=''", " q:x=\"'\""]),
        st.sampled_from(
            ["", "", "", " xmlns:p='urn:u'", " xmlns:q='urn:u'", " xmlns:p='urn:v'", " xmlns='urn:d'", " xmlns=''"]
        ),
    ).map("".join)
    pool = draw(st.lists(tag, min_size=1, max_size=4))
    ends = st.sampled_from([">"] * 12 + [" >", "\n>", "x>", ""])

    def element(depth):
        start = draw(st.sampled_from(pool))
        name = start.split(" ")[0]
        if depth > 5 or draw(st.integers(0, 2)) == 0:
            return f"<{start}{draw(st.sampled_from(['/>', ' />', '/>t']))}"
        content = "".join(
            element(depth + 1) if draw(st.booleans()) else draw(st.sampled_from(["t", " ", "&amp;", "<!--c-->"]))
            for _ in range(draw(st.integers(0, 4)))
        )
        return f"<{start}>{content}</{name}{draw(ends)}"

    body = "".join(element(1) for _ in range(draw(st.integers(1, 4))))
    data = f"<r xmlns:p='urn:u' xmlns:q='urn:v'>{body}</r>"
    return data[: draw(st.sampled_from([len(data)] * 8 + list(range(len(data)))))]


@settings(max_examples=600)
@given(documents_of_few_tags())
def test_documents_of_a_few_repeated_tags_read_as_lxml_reads_them(text):
    data = text.encode()
    try:
        peer = list(etree.fromstring(data).iter(etree.Element))
    except etree.XMLSyntaxError:
        with pytest.raises(ValueError):
            Xml(data)
        return
    tree = Xml(data)
    ids = tree.element_ids()
    assert ids == sorted(ids)
    read = [json.loads(tree.node(id)) for id in ids]

    assert [tuple(node["qname"]) for node in read] == [expanded(node.tag) for node in peer]
    assert [[tuple(each) for each in node["attributes"]] for node in read] == [
        [(*expanded(name), value) for name, value in node.items()] for node in peer
    ]
    assert [node["text"] for node in read] == ["".join(node.xpath("text()")) for node in peer]
    # The bindings in scope, but for those that every element has.
    assert [{prefix: uri for prefix, uri in node["namespaces"] if uri and prefix != "xml"} for node in read] == [
        {prefix or "": uri for prefix, uri in node.nsmap.items() if uri} for node in peer
    ]


@pytest.mark.parametrize("count", [2, 9, 200, 3000])
def test_a_text_read_in_many_pieces_is_whole(count):
    # The pieces cross the sizes at which a text leaves its node and at which its memory grows.
    pieces = ["x", "&amp;", "&#x4E2D;", "<![CDATA[<c>]]>", "\r\n", "y" * 700]
    text = "".join(pieces[i % len(pieces)] for i in range(count))
    data = f"<a>{text}<b/>{text}</a>".encode()
    assert canonical(rewritten(data)) == canonical(data)


MANY = "".join(f" a{i}=''" for i in range(10, 50))
MANY_R = "".join(f" r:a{i}=''" for i in range(40))

REFUSALS = {
    "XML requires exactly one document element": ["", " ", "<a/><b/>", "<!--c-->"],
    "Unclosed XML element": ["<a>", "<a><b/>"],
    "DTD processing is disabled": ["<!DOCTYPE a><a/>", "<!doctype a [<!ENTITY e 'x'>]><a>&e;</a>"],
    "DTD and custom entities are disabled": ["<a>&nbsp;</a>", "<a>&;</a>"],
    "Illegal XML character": [
        "<a>\x01</a>",
        "<a>\uffff</a>",
        "<a>&#1;</a>",
        "<a b='&#xFFFE;'/>",
        "<!DOCTYPE a>\0",
        "<a/>".encode("utf-16le"),
    ],
    "cannot decode input using UTF-8": [b"<a/>\xc3", b"\x01\xed\xa0\x80"],
    "cannot decode input using UTF-16LE": [b"\xff\xfe<", b"\xff\xfe\x00\xd8a\x00", b"\xff\xfe\x00\xdc\x00\xdc"],
    "Literal ']]>' in XML text": ["<a>]]></a>", "]]><a/>"],
    "Character data outside the document element": ["x<a/>", "<a/>\xa0"],
    "CDATA outside the document element": ["<![CDATA[]]><a/>"],
    "Entity reference outside the document element": ["<a/>&#32;", "&bad;<a/>"],
    "XML declaration must occur at the start": [
        " <?xml version='1.0'?><a/>",
        "<?xml version='1.0'?><?xml version='1.0'?><a/>",
    ],
    "Invalid or unsupported XML declaration": [
        "<?xml?><a/>",
        "<?xml version='1.1'?><a/>",
        "<?xml encoding='UTF-8' version='1.0'?><a/>",
        "<?xml version='1.0' x='&amp;'?><a/>",
    ],
    "Entity reference in XML declaration": ["<?xml version='1.&#48;' encoding='x'?><a/>"],
    "XML encoding declaration does not match supported UTF-8/UTF-16 input": [
        "<?xml version='1.0' encoding='ISO-8859-1' standalone='x'?><a/>",
        "<?xml version='1.0' encoding='UTF-16'?><a/>",
        "<?xml version='1.0' encoding='UTF-16BE'?><a/>".encode("utf-16le"),
    ],
    "Invalid XML standalone declaration": ["<?xml version='1.0' standalone='Yes'?><a/>"],
    "Invalid or reserved XML processing-instruction target": [
        "<a><?xml?></a>",
        "<?XML version='1.0'?><a/>",
        "<??><a/>",
    ],
    "Literal '<' in XML attribute": ["<a b='<'/>", "<a b c='<'/>"],
    "XML attributes require separating whitespace": ["<a b='1'c='2'/>"],
    "position 3: attribute key must be directly followed by `=` or space": ["<a b c='1'/>"],
    "position 3: `=` must be followed by an attribute value": ["<a b=/>"],
    "position 3: attribute value must be enclosed in `\"` or `'`": ["<a b=1/>"],
    "position 7: duplicated attribute, previous declaration at position 1": ["<a b='1' b='2'/>"],
    "position 281: duplicated attribute, previous declaration at position 8": [f"<a{MANY} a11=''/>"],
    "Duplicate expanded XML attribute": [
        "<a xmlns:p='u' xmlns:q='u' p:b='1' b='2' q:b='3' unbound:c=''/>",
        f"<a xmlns:p='u'><b xmlns:q='u' xmlns:r='v'{MANY_R} p:x='' q:y='' q:x=''/></a>",
        # A tag that was sound where it stood before is checked again in another scope.
        "<r><b xmlns:p='u' xmlns:q='v'>"
        + "<a p:x='1' q:x='2'/>" * 3
        + "</b><c xmlns:p='u' xmlns:q='u'><a p:x='1' q:x='2'/></c></r>",
    ],
    "at 1..5: unrecognized entity `nbsp`": ["<a b='&nbsp;'/>"],
    "Error while escaping character at range 1..3: Cannot find ';' after '&'": ["<a b='x&y'/>"],
    "invalid character reference: unexpected number sign": ["<a>&#+65;</a>"],
    "invalid character reference: `55296` is not a valid codepoint": ["<a>&#xD800;</a>"],
    "invalid character reference: 0x0 character is not permitted in XML": ["<a b='&#0;'/>"],
    'Invalid XML local name "b:c"': ["<a:b:c/>"],
    'Invalid XML local name ""': ["<>", "<a:/>", "<a xmlns:='u'/>"],
    "Invalid XML qualified name": ["<:a/>", "<xmlns:a/>"],
    'Unbound XML prefix "q"': [
        "<q:a/>",
        "<a><b xmlns:q='u' q:c=''/><b q:c=''/></a>",
        "<a><b xmlns:q='u'><c q:c=''/><c q:c=''/><c q:c=''/></b><c q:c=''/></a>",
        "<a><b xmlns:q='u'><q:c/><q:c/><q:c/></b><q:c/></a>",
    ],
    "Invalid reserved or empty namespace binding": [
        "<q:a xmlns:p=''/>",
        "<a xmlns:xml='u'/>",
        "<a xmlns:xmlns='u'/>",
        f"<a xmlns='{XML_NS}'/>",
        "<a xmlns:p='http://www.w3.org/2000/xmlns/'/>",
    ],
    "ill-formed document: expected `</a>`, but `</b>` was found": ["<a></b>"],
    "ill-formed document: close tag `</a>` does not match any open tag": ["<a/></a>"],
    "ill-formed document: forbidden string `--` was found in a comment": ["<!--a--b--><a/>", "<!--a---><a/>"],
    f"ill-formed document: entity or character reference not closed: `;` {NOT_FOUND}": ["<a>&amp</a>;", "<a>&"],
    "syntax error: unknown or missed symbol in markup": ["<!x><a/>", "<!"],
    f"syntax error: tag not closed: `>` {NOT_FOUND}": ["<", "<a b='>'", "<a></a"],
    f"syntax error: attribute value not closed: `'` {NOT_FOUND}": ["<a b='/>"],
    f"syntax error: comment not closed: `-->` {NOT_FOUND}": ["<!-->", "<!-a-->"],
    f"syntax error: CDATA not closed: `]]>` {NOT_FOUND}": ["<a><![CDATA[</a>"],
    f"syntax error: XML declaration not closed: `?>` {NOT_FOUND}": ["<?xml version='1.0'>"],
    f"syntax error: processing instruction not closed: `?>` {NOT_FOUND}": ["<?>", "<?xmlx"],
}


@pytest.mark.parametrize("message", REFUSALS)
def test_refusals(message):
    for source in REFUSALS[message]:
        with refused(ValueError, message):
            Xml(source if isinstance(source, bytes) else source.encode())


def with_context(total):
    """64 elements whose bindings in scope come to `total` bytes: the last one's excess, and 1 MiB each."""
    name = "u" * (MIB - len("xml" + XML_NS + "p"))
    return f"<a xmlns:p='{name}'>{'<b/>' * 62}<b xmlns='{'v' * (total - 64 * MIB)}'/></a>"


@pytest.mark.parametrize(
    "of_size, limit, message",
    [
        (lambda n: "<a>" * n + "</a>" * n, 256, "XML exceeds the depth limit of 256"),
        (lambda n: f"<a>{'x' * (n - 7)}</a>", 32 * MIB, "XML exceeds the input byte limit"),
        (lambda n: f"<a>{'<b/>' * (n - 1)}</a>", 1_000_000, "XML exceeds the one-million allocated-node limit"),
        (lambda n: f"<a b='&amp;{'x' * (n - 5)}'/>", MIB, "XML attribute exceeds the 1 MiB limit"),
        (lambda n: f"<a xmlns='>{'x' * (n - 4)}'/>", MIB, "XML namespace attribute exceeds the 1 MiB limit"),
        (lambda n: f"<a>>{'x' * (n - 11)}</a>", 32 * MIB, "XML exceeds the 32 MiB serialized limit"),
        (lambda n: f"<a b='>{'x' * (n - 4)}'/>", MIB, "XML attribute exceeds the 1 MiB limit"),
        (with_context, 64 * MIB, "XML exceeds the 64 MiB namespace-context limit"),
    ],
    ids=["depth", "input", "nodes", "attribute", "namespace", "output", "escaped attribute", "context"],
)
def test_each_limit_is_exact(of_size, limit, message):
    Xml(rewritten(of_size(limit).encode()))
    with refused(ValueError, message):
        rewritten(of_size(limit + 1).encode())


def test_the_parser_applies_the_context_limit_to_a_tag_it_has_read_before():
    # The excess is on the first child, so that the element past the limit repeats a tag read in its scope.
    name = "u" * (MIB - len("xml" + XML_NS + "p"))
    data = f"<a xmlns:p='{name}'><c xmlns='{{}}'/>{'<b/>' * 62}</a>"
    Xml(data.format("").encode())
    with refused(ValueError, "XML exceeds the 64 MiB namespace-context limit"):
        Xml(data.format("v").encode())


def test_utf16_input_cannot_decode_past_the_limit():
    with refused(ValueError, "XML exceeds the 32 MiB limit"):
        Xml(f"<a>{'€' * (11 * MIB)}</a>".encode("utf-16"))


def test_a_fragment_is_measured_before_it_is_decoded_and_again_within_its_wrapper():
    for size, message in [
        (32 * MIB + 1, "XML exceeds the 32 MiB input limit"),
        (32 * MIB, "XML exceeds the 32 MiB limit"),
    ]:
        with refused(ValueError, message):
            Xml(b"<a/>").insert_xml(0, 0, b"x" * size)


def test_a_declaration_that_would_pass_the_context_limit_is_refused_so_that_the_tree_still_saves():
    data = with_context(64 * MIB).encode()
    tree = Xml(data)
    with refused(ValueError, "XML exceeds the 64 MiB namespace-context limit"):
        tree.declare_namespace(1, "q", "u")
    assert (tree.bytes(), tree.revision) == (data, 0)


@pytest.mark.parametrize(
    "edit",
    [
        lambda tree, other: tree.insert_xml(0, 0, b"<c/>"),
        lambda tree, other: tree.attach_xml(0, b"<c/>", 0),
        lambda tree, other: tree.copy(1, 0, 0),
        lambda tree, other: other.copy_to(0, tree, 0, 0),
        lambda tree, other: tree.replace_node(1, b"<b/><b/>"),
        lambda tree, other: tree.replace_node(1, b"<b><c/></b>"),
        lambda tree, other: tree.replace(with_context(64 * MIB + 1).encode()),
    ],
    ids=["insert_xml", "attach_xml", "copy", "copy_to", "replace_node", "replace_node deeper", "replace"],
)
def test_an_edit_that_would_pass_the_context_limit_changes_nothing(edit):
    data = with_context(64 * MIB).encode()
    tree = Xml(data)
    with refused(ValueError, "XML exceeds the 64 MiB namespace-context limit"):
        edit(tree, Xml(b"<c/>"))
    assert (tree.bytes(), tree.revision) == (data, 0)

    # What an edit removes makes room for what it adds, or for what comes after it.
    tree.replace_node(1, b"<b/>")
    tree.delete(2)
    tree.insert_xml(0, 0, b"<c/>")
    assert tree.bytes() == rewritten(data.replace(b"<b/>", b"<c/>", 1))


def test_an_attachment_past_the_context_limit_is_refused_before_its_place_is_sought():
    # Seeking the place of the new paragraph would put the body's children into schema order.
    w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
    data = (
        with_context(64 * MIB)
        .replace("<a xmlns:p='", f"<w:document xmlns:w='{w}' xmlns:p='")
        .replace("u" * len("w" + w), "", 1)
        .replace("<b/>" * 62, "<w:body><w:sectPr/>" + "<w:p/>" * 60)
        .replace("<b xmlns=", "<w:p xmlns=")
        .replace("</a>", "</w:body></w:document>")
        .encode()
    )
    tree = Xml(data)
    with refused(ValueError, "XML exceeds the 64 MiB namespace-context limit"):
        tree.attach_xml(tree.element_children(tree.root)[0], f"<w:p xmlns:w='{w}'/>".encode())
    assert (tree.bytes(), tree.revision) == (data, 0)


def test_the_document_element_gives_way_to_its_replacement_within_the_context_limit():
    # Either document element alone holds more than half of what the limit allows.
    data = with_context(64 * MIB).replace("<b/>" * 62, "<b/>" * 40).encode()
    tree = Xml(data)
    [root] = tree.replace_node(tree.root, data)
    assert tree.bytes() == rewritten(data)
    assert root == tree.root


def test_attributes_share_a_huge_namespace_name():
    name = "u" * MIB
    attributes = "".join(f" p:a{i}=''" for i in range(100_000))
    tree = Xml(f"<a xmlns:p='{name}'{attributes}><b/></a>".encode())
    assert tree.attribute(tree.copy(tree.root, 1, 0), name, "a99999") == ""
