import datetime
import io

import docx
import pytest
from lxml import etree
from support import refused
from support.definitions import bare, val
from support.markup import names_under
from support.packages import CORE_RELATIONSHIP, package_of, signed_package, unzipped
from support.validation import package_issues

from tavix._core import NativeProperties, NativeSettings, Package

CORE = "/docProps/core.xml"
CORE_TYPE = "application/vnd.openxmlformats-package.core-properties+xml"
CP = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"
DC, TERMS = "http://purl.org/dc/elements/1.1/", "http://purl.org/dc/terms/"
XSI_TYPE = "{http://www.w3.org/2001/XMLSchema-instance}type"

NAMES = {
    **dict.fromkeys(["title", "subject", "creator", "language", "identifier", "description"], DC),
    **dict.fromkeys(["created", "modified"], TERMS),
    **dict.fromkeys(["version", "keywords", "category", "revision", "contentType", "lastPrinted"], CP),
    **dict.fromkeys(["contentStatus", "lastModifiedBy"], CP),
}


def with_core(content="", root="coreProperties", content_type=CORE_TYPE, targets=[(CORE,)]):
    package = Package.new()
    package.add_part(
        CORE, content_type, f'<{root} xmlns="{CP}" xmlns:d="{DC}" xmlns:t="{TERMS}">{content}</{root}>'.encode()
    )
    for target in targets:
        package.add_relationship("/", CORE_RELATIONSHIP, *target)
    return package


def saved_core(package, name=CORE):
    return etree.fromstring(unzipped(package.bytes())[name[1:]])


def with_settings(content):
    return NativeSettings(package_of(settings=f"<w:settings>{content}</w:settings>"))


def test_every_core_property_round_trips():
    values = {name: f" <{name}> & é\r\n" for name in NAMES} | {"created": "2020-01-02T03:04:05Z", "subject": ""}
    package = Package.new()
    for name, value in values.items():
        NativeProperties(package).set(name, "earlier")
        NativeProperties(package).set(name, value)

    reopened = NativeProperties(Package(package.bytes()))
    assert [(name, reopened.get(name)) for name in reopened.keys()] == list(values.items())
    assert [(each.tag, each.get(XSI_TYPE)) for each in saved_core(package)] == [
        (f"{{{uri}}}{name}", "dcterms:W3CDTF" if uri == TERMS else None) for name, uri in NAMES.items()
    ]
    theirs = docx.Document(io.BytesIO(package.bytes())).core_properties
    assert (theirs.title, theirs.created.replace(tzinfo=None)) == (
        values["title"],
        datetime.datetime(2020, 1, 2, 3, 4, 5),
    )

    reopened.remove("title")
    assert reopened.keys() == list(values)[1:]


def test_the_new_part_avoids_a_name_that_is_taken():
    package = with_core(targets=[])
    NativeProperties(package).set("title", "T")
    assert (len(saved_core(package)), saved_core(package, "/docProps/core1.xml")[0].text) == (0, "T")
    assert package.content_type("/docProps/core1.xml") == CORE_TYPE


def test_an_existing_date_gets_a_type_whose_prefix_is_bound():
    package = with_core('<t:modified kept="yes">old</t:modified>')
    NativeProperties(package).set("modified", "new")
    [date] = saved_core(package)
    assert (date.text, date.attrib, date.nsmap["dcterms"]) == (
        "new",
        {"kept": "yes", XSI_TYPE: "dcterms:W3CDTF"},
        TERMS,
    )


def test_foreign_repeated_and_mixed_properties():
    package = with_core("<title>x</title><d:Title/><d:subject/><d:subject/><keywords>a<value>b</value>c</keywords>")
    properties, before = NativeProperties(package), package.bytes()
    assert (properties.keys(), properties.get("keywords")) == (["subject", "subject", "keywords"], "ac")
    for use in (properties.get, properties.remove, lambda name: properties.set(name, "x")):
        with refused(ValueError, "Multiple subject values"):
            use("subject")
    for use in (properties.get, properties.remove):
        with refused(KeyError, "title"):
            use("title")
    with refused(ValueError, "set_text requires text-only content; mixed content is not replaced"):
        properties.set("keywords", "x")
    assert package.bytes() == before

    properties.set("title", "y")
    assert [each.text for each in saved_core(package).iter("{*}title")] == ["x", "y"]


@pytest.mark.parametrize(
    "options, kind, message",
    [
        (dict(targets=[("http://a/", "External"), (CORE,)]), ValueError, "Multiple core-properties relationships"),
        (dict(targets=[("http://a/", "External")]), ValueError, "Core properties must be an internal part"),
        (dict(root="other"), ValueError, "Unexpected core-properties part structure"),
        (dict(content_type="application/xml"), ValueError, "Unexpected core-properties part structure"),
    ],
)
def test_an_unusable_core_part_is_never_replaced(options, kind, message):
    package = with_core(**options)
    properties, before = NativeProperties(package), package.bytes()
    for use in (properties.keys, lambda: properties.get("title"), lambda: properties.set("title", "x")):
        with refused(kind, message):
            use()
    assert package.bytes() == before


def test_lookups_and_refused_values_create_no_part():
    package = Package.new()
    properties, settings, before = NativeProperties(package), NativeSettings(package), package.bytes()
    for use, name, kind, message in [
        (properties, "Title", KeyError, "Unknown core property Title"),
        (settings, "docId", KeyError, "Unknown setting docId"),
        (settings, "zoom", NotImplementedError, "zoom is not a flat value setting; use settings.root"),
    ]:
        for call in (use.get, use.remove, lambda name: use.set(name, "1")):
            with refused(kind, message):
                call(name)
    for use, name in [(properties, "title"), (settings, "listSeparator")]:
        for call in (use.get, use.remove):
            with refused(KeyError, name):
                call(name)
        with refused(ValueError, "Illegal XML character"):
            use.set(name, "\0")
        assert use.keys() == []
    with refused(ValueError, "defaultTabStop is not an on/off setting"):
        settings.set("defaultTabStop", True)
    with pytest.raises(ValueError, match='^defaultTabStop: "wide": '):
        settings.set("defaultTabStop", "wide")
    with pytest.raises(TypeError, match="'value'.*SettingValue"):
        settings.set("defaultTabStop", 720)
    assert package.bytes() == before

    assert settings.root.same_state(package.xml("/word/settings.xml"))


def test_settings_land_in_schema_order():
    package = Package.new()
    settings = NativeSettings(package)
    values = {
        "listSeparator": ";",
        "evenAndOddHeaders": True,
        "view": "print",
        "defaultTabStop": "720",
        "trackRevisions": False,
    }
    for name, value in values.items():
        settings.set(name, value)
    assert settings.keys() == ["view", "trackRevisions", "defaultTabStop", "evenAndOddHeaders", "listSeparator"]
    assert package_issues(package) == []
    assert docx.Document(io.BytesIO(package.bytes())).settings.odd_and_even_pages_header_footer
    reopened = NativeSettings(Package(package.bytes()))
    assert {name: reopened.get(name) for name in values} == values

    revision = settings.root.revision
    settings.set("view", "print")
    assert settings.root.revision == revision


@pytest.mark.parametrize(
    "value, written, read",
    [(True, "", True), (False, ' w:val="false"', False), ("on", ' w:val="on"', True), ("0", ' w:val="0"', False)],
)
def test_on_off_settings(value, written, read):
    settings = with_settings(val("mirrorMargins", "off"))
    settings.set("mirrorMargins", value)
    assert bare(settings.root, settings.root.root) == f"<w:settings><w:mirrorMargins{written}/></w:settings>"
    assert settings.get("mirrorMargins") is read


def test_stored_settings_of_other_shapes():
    settings = with_settings(
        f"<w:zoom/>{val('linkStyles', 'maybe')}<w:defaultTabStop/><w:rsids/><w14:view/>{'<w:view/>' * 2}"
    )
    assert settings.keys() == ["linkStyles", "defaultTabStop", "view", "view"]
    with pytest.raises(ValueError, match='^linkStyles: "maybe": '):
        settings.get("linkStyles")
    for call, message in [
        (lambda: settings.get("defaultTabStop"), "Missing defaultTabStop/@w:val"),
        (lambda: settings.get("view"), "Multiple view values"),
        (lambda: settings.remove("view"), "Multiple view values"),
        (lambda: settings.set("view", "web"), "Multiple view elements"),
    ]:
        with refused(ValueError, message):
            call()
    settings.remove("linkStyles")
    assert names_under(settings.root, settings.root.root)[:2] == ["zoom", "defaultTabStop"]


def test_a_signed_package_can_only_be_read():
    package = signed_package(settings="<w:settings><w:linkStyles/></w:settings>")
    before = package.bytes()
    assert NativeSettings(package).get("linkStyles") is True
    for use, name in [(NativeSettings(package), "linkStyles"), (NativeProperties(package), "title")]:
        with pytest.raises(ValueError, match="^Signed packages are read-only"):
            use.set(name, "0")
    assert package.bytes() == before
