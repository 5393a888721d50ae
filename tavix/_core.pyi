"""Open, edit, validate, compare and save Word documents.

Nodes are named by integer ids, which are never reused. Child positions are zero-based and count nodes of every
kind; the child count appends. Text offsets count Unicode code points.

A refusal is a ValueError (bad input or a broken limit), NotImplementedError (valid, but beyond what tavix can do
safely), KeyError (no such thing), IndexError (no such position), ReferenceError (the node, tree, part or range is
gone) or OSError, which sets `errno`, `strerror` and, from `save`, `filename`.
"""

from builtins import bytes as _Bytes  # Inside a class with a method `bytes`, the name is taken.
from collections.abc import Sequence
from typing import final

__version__: str

class InternalError(BaseException):
    """A bug in tavix. A tree or package that was being changed refuses all further use.

    Exhausted memory is a MemoryError instead, after which only a tree or package that had begun to change refuses.
    """

# XML trees

@final
class Xml:
    """A handle to one XML tree, shared by standalone views and the containing package.

    A tree has at most 1,000,000 nodes in its lifetime, 256 levels, 32 MiB of text and 1 MiB to an attribute. The
    prefixes and namespace names in scope, summed over all its elements, may take 64 MiB.
    """

    def __new__(cls, data: _Bytes) -> Xml:
        """Parse XML 1.0 in UTF-8 or UTF-16. DTDs and custom entities are refused."""
    @property
    def root(self) -> int:
        """The document element."""
    @property
    def revision(self) -> int:
        """Rises by one with every call that changed the tree."""
    def same_state(self, other: Xml) -> bool:
        """Whether both handles denote the very same tree."""
    def subtree_bytes(self, id: int) -> _Bytes:
        """An element as a fragment that declares every namespace in scope at it."""
    def bytes(self) -> _Bytes:
        """The input, verbatim, until the first change; then the tree in UTF-8."""
    @staticmethod
    def check_qname(name: str) -> None:
        """Raise ValueError unless `name` is a local name, with or without a prefix."""
    def document_text(self) -> str:
        """The whole tree, serialised anew."""
    def node(self, id: int) -> str:
        """A JSON object that describes one node: its kind, place, names, attributes and content."""
    def is_element(self, id: int) -> bool:
        """False for a text, a comment or a processing instruction."""
    def text(self, id: int) -> str:
        """The direct text of an element, or the content of a text or comment."""
    def qname(self, id: int) -> tuple[str, str]:
        """The namespace name and local name of an element."""
    def attribute(self, id: int, uri: str, local: str) -> str | None:
        """The value of an attribute. `uri` is empty for one in no namespace."""
    def element_ids(self) -> list[int]:
        """Every element, in document order."""
    def document_children(self) -> list[int]:
        """The document element with the comments, instructions and white space around it."""
    def children(self, id: int) -> list[int]:
        """The children of every kind."""
    def child_count(self, id: int) -> int:
        """The number of children of every kind."""
    def element_children(self, id: int) -> list[int]:
        """The children that are elements."""
    def parent(self, id: int) -> int | None:
        """None at the top level."""
    def position(self, id: int) -> tuple[int | None, int]:
        """The parent, and the index among its children or among the top-level nodes."""
    def copy(self, id: int, parent: int, index: int) -> int:
        """Copy a subtree, even into itself, and return the copy."""
    def delete(self, id: int) -> None:
        """Remove any subtree but the document element."""
    def rename(self, id: int, uri: str, local: str, prefix: str | None = None) -> None:
        """Rename an element. Without `prefix`, one that is bound to `uri` is used."""
    def set_text(self, id: int, value: str) -> None:
        """Set the content of a text, a comment or an element that holds only text."""
    def insert_pi(self, parent: int, index: int, target: str, value: str = "") -> int:
        """Insert a processing instruction."""
    def move_node(self, id: int, parent: int, index: int) -> None:
        """Move a subtree, which keeps its ids. `index` counts the children as they stand before the move."""
    def insert_text(self, parent: int, index: int, value: str) -> int:
        """Insert a text node. It is not merged with its neighbours."""
    def set_attribute(self, id: int, uri: str, local: str, value: str, prefix: str | None = None) -> None:
        """Set an attribute. A namespace that is not in scope needs a `prefix`, which is declared on the element."""
    def insert_comment(self, parent: int, index: int, value: str) -> int:
        """Insert an XML comment."""
    def remove_attribute(self, id: int, uri: str, local: str) -> None:
        """Remove an attribute if it is there."""
    def set_attribute_ns(self, id: int, uri: str, local: str, value: str, preferred: str) -> str:
        """Set an attribute and return its prefix: one in scope, else `preferred`, declared on the root."""
    def declare_namespace(self, id: int, prefix: str, uri: str) -> None:
        """Bind a prefix on an element; the empty prefix is the default namespace."""
    def replace(self, data: _Bytes) -> None:
        """Replace the whole content for every handle. All earlier node ids die."""
    def invalidate(self) -> None:
        """End the life of the tree for every handle."""
    def attach_xml(self, parent: int, data: _Bytes, index: int | None = None) -> int:
        """Attach the document element of a complete document, with its subtree in schema order, and return it.

        Without `index` it goes to its schema position, which first puts the children of `parent` into schema
        order. Where the schema gives it no position, the ValueError ends "; supply index=".
        """
    def insert_xml(self, parent: int, index: int, data: _Bytes) -> list[int]:
        """Insert a fragment, read with the prefixes in scope at `parent`, and return its top nodes."""
    def replace_node(self, id: int, data: _Bytes) -> list[int]:
        """Put a fragment in the place of a node and return its top nodes."""
    def attach_element(self, parent: int, source: Xml, id: int, index: int | None = None) -> int:
        """`attach_xml` for a copy of an element of any tree."""
    def copy_to(self, id: int, destination: Xml, parent: int, index: int) -> int:
        """Copy a subtree into any tree and return the copy."""
    def move_to(self, id: int, destination: Xml, parent: int, index: int) -> None:
        """`move_node`; any `destination` but this tree is refused."""

# Schema and validation

def element_type(xml: Xml, id: int) -> str | None:
    """An element's type id, such as "w:CT_P/w:p", which depends on its ancestors. None when the schema has none.

    Markup Compatibility elements have no type, and their content is typed as if it stood in their place.
    """

def check_element_type(xml: Xml, id: int, expected: str | None) -> None:
    """Raise ReferenceError unless the element's type id is still `expected`."""

def child_of_type(xml: Xml, parent: int, type_id: str | None) -> int | None:
    """The one child with that type id, or the one element child for None. Several are a ValueError."""

def elements_of_type(xml: Xml, type_id: str | None = None, root: int | None = None) -> list[int]:
    """The elements with that type id, or all, in document order: those below `root`, else those of the whole tree."""

def count_elements(xml: Xml, type_id: str | None = None) -> int:
    """The length of `elements_of_type(xml, type_id)`."""

def typed_attribute(xml: Xml, id: int, type_id: str, property: str) -> str | None:
    """An attribute by its property name, such as "Val", of an element that must still have that type id.

    Truth values read "true" or "false". A stored value that breaks the schema is a ValueError.
    """

def set_typed_attribute(xml: Xml, id: int, type_id: str, property: str, value: str) -> None:
    """Write `value` as it is. One that breaks the schema is a ValueError; one that cannot be checked in full, a
    NotImplementedError.
    """

def reorder_children(xml: Xml, parent: int, deep: bool = False, strict: bool = True) -> None:
    """Sort the element children of `parent`, and with `deep` those of every element below, into schema order.

    The sort is stable, and other nodes keep their places. Children that have no order are left as they are,
    except that with `strict` those of `parent` itself are a ValueError that says why.
    """

def namespace_bindings() -> dict[str, str]:
    """The schema's namespace names by prefix."""

def facade_enums() -> list[tuple[str, str, str, list[tuple[str, str]]]]:
    """Each enumeration as (full name, prefix, name, [(member name, value)])."""

def facade_types() -> list[tuple[str, str, str, bool, list[tuple[str, str]]]]:
    """Each element type as (type id, element prefix, class name, holds text, [(property, value type)])."""

def on_off_attributes() -> list[tuple[str, str]]:
    """Each (element, attribute) whose only values are "on" and "off", as qualified names."""

def analyze(
    xml: Xml,
    target: str = "Microsoft365",
    dependencies: dict[str, Xml] | None = None,
    relationships: dict[str, str] | None = None,
    complete_dependencies: bool = False,
) -> str:
    """Checks a tree for a version of Office and returns the report as JSON text.

    `target` is "Office2007", "Office2010", "Office2013", "Office2016", "Office2019", "Office2021" or "Microsoft365".
    `dependencies` are the other parts that references point into, by names such as "FootnotesPart"; with
    `complete_dependencies`, a reference into any other part is broken. `relationships` gives the type of each
    relationship of this part by its id.

    The report's `issues` are the violations, each with `rule_id`, `category` ("schema", "markup-compatibility",
    "semantic" or "xsd"), `severity`, `node`, `expected`, `actual` and `rule_provenance`. Its `coverage` counts what was
    checked and lists the `gaps` that could not be decided and the `skipped_regions` that the target would not read.
    `target` and `source` say what the tree was checked against.

    A thread's first call compiles the XSD files, in a directory under TMPDIR that it removes at once.
    """

# Packages

@final
class Package:
    """The package retains every loaded XML part; cloned handles never copy document state.

    Parts have absolute names such as "/word/document.xml". Any ASCII letter case finds them, and results spell them
    as the package does. As a `source_uri`, "/" is the package itself. A call that is refused changes nothing, and a
    digitally signed package refuses every change.

    An archive has at most 512 MiB and 10,000 entries; uncompressed, at most 256 MiB to an entry and 1 GiB in all.
    """

    def __new__(cls, data: _Bytes) -> Package:
        """Open a .docx file's bytes, checking the archive, the content types and all relationships."""
    @staticmethod
    def new() -> Package:
        """A document with an empty body."""
    @property
    def main_part(self) -> str:
        """The name of the main document part."""
    def same_state(self, other: Package) -> bool:
        """Whether both handles denote the very same package."""
    def resolve_part(self, uri: str) -> str:
        """The name of an existing part, as the package spells it."""
    def part_names(self) -> list[str]:
        """Every part, content types and relationship parts included, ordered by lower-case name."""
    def part(self, uri: str) -> Part:
        """A handle to an existing part."""
    def xml(self, uri: str) -> Xml:
        """The one shared tree of a part; its edits are saved. Not for content types or relationship parts."""
    def owner(self, xml: Xml) -> str:
        """The name of the part whose tree this is."""
    def read_part(self, uri: str) -> _Bytes:
        """The current bytes of a part, with any edits of its tree."""
    def content_type(self, uri: str) -> str:
        """The part's own Override, or else the Default of its extension."""
    def set_content_type(self, uri: str, content_type: str) -> None:
        """Give a part an Override of its own, unless it has that type already."""
    def add_part(self, uri: str, content_type: str, data: _Bytes) -> Part:
        """Add a part with its content type, and no relationship."""
    def replace_part(self, uri: str, data: _Bytes) -> Part:
        """Replace a part's bytes. Its tree and all earlier handles go stale, even if the bytes are the same."""
    def remove_part(self, uri: str) -> None:
        """Remove a part with its content type, its relationships and every internal relationship to it."""
    def relationships(self, source_uri: str) -> list[dict[str, str]]:
        """The "id", "type", "target" (as written) and "target_mode" of each relationship, in order."""
    def relationship_part(self, source_uri: str, relationship_id: str) -> str | None:
        """The part that a relationship leads to; None when it is external."""
    def relationship_target(self, source_uri: str, target: str) -> str:
        """The existing part that an internal target names, seen from the source."""
    def add_relationship(
        self,
        source_uri: str,
        relationship_type: str,
        target: str,
        target_mode: str = "Internal",
        relationship_id: str | None = None,
    ) -> str:
        """Add an "Internal" or "External" relationship and return its id, by default the first free "rId<number>"."""
    def remove_relationship(self, source_uri: str, relationship_id: str) -> None:
        """Remove a relationship. Its target stays."""
    def relationship_id(self, source_uri: str, target_uri: str) -> str:
        """The id of the first internal relationship from the source to that part."""
    def set_custom_xml(self, item_id: str, data: _Bytes, schema_uri: str | None = None) -> Part:
        """Store `data`, unparsed, as the document's custom XML item with that id, and return the item's part.

        Ids are compared and stored in upper case. An item that exists keeps its schema reference.
        """
    def bytes(self) -> _Bytes:
        """The archive: the input verbatim until the first change, and even then with unchanged entries as they were."""
    def save(self, path: str) -> None:
        """Write `bytes()` to a file, whole or not at all.

        An existing file's permissions are kept and a new one is private (0600). A symbolic link is itself replaced.
        The file and then its directory are flushed to stable storage before the call returns, unless the file system
        cannot flush a directory; an OSError from opening or flushing the directory comes with the new file in place.
        """

@final
class Part:
    """A handle to one part of a package. Once the part is replaced or removed, only `uri` still answers."""

    @property
    def uri(self) -> str:
        """The part's name."""
    @property
    def content_type(self) -> str:
        """As `Package.content_type`."""
    @property
    def xml(self) -> Xml:
        """As `Package.xml`."""
    def read_bytes(self) -> _Bytes:
        """As `Package.read_part`."""
    def replace(self, data: _Bytes) -> Part:
        """As `Package.replace_part`: the result takes the place of this handle."""
    def add_image(
        self,
        data: _Bytes,
        content_type: str | None = None,
        width: int | None = None,
        height: int | None = None,
        description: str = "",
    ) -> Xml:
        """Store an image, and return a `w:drawing` that shows it, for you to copy into a run of this part.

        `width` and `height` are in EMUs, 914,400 to the inch. A PNG, JPEG or GIF image gives its own type and size,
        and one extent scales it in proportion; any other needs all three arguments. A side longer than
        27,273,042,316,900 EMUs, the most that a drawing can have, is a ValueError.
        """

def declared_part(package: Package, name: str, create: bool = False) -> Part | None:
    """The main document's one part of a type, such as "FootnotesPart"; else None, or with `create` a new, empty one.

    Several such parts, an external one, or one of another content type or document element are a ValueError.
    """

def add_declared_part(package: Package, name: str) -> Part:
    """Add an empty part of a type, such as "HeaderPart", to the main document, even if it has one already."""

def package_stories(package: Package) -> list[tuple[Part, int]]:
    """The part and element of every story: the document, headers, footers, and each footnote, endnote and comment."""

def validate_package(package: Package, target: str = "Microsoft365") -> str:
    """Check relationships, content types and archive entries, and `analyze` each XML part. Nothing is changed.

    The JSON report is that of `analyze`, in which each issue also has its "part_uri" and "target". Issues of the
    category "package" come first. "scope" lists the parts analysed, and "coverage" has "incomplete_dependencies":
    what could not be read.
    """

# Story text

@final
class NativeStory:
    """The text of a story container (document, body, header, footer, note, comment, table, row, cell) or a paragraph.

    Paragraphs, those of tables included, are joined by "\\n". A tab reads as "\\t", a line break as "\\v", a field as
    its result, and whatever is not text (a picture, a content control, an empty field) as U+FFFC.
    """

    def __new__(cls, xml: Xml, element: int, view: str = "current") -> NativeStory:
        """The view "current" shows tracked insertions and hides deletions; "original" does the opposite."""
    @property
    def xml(self) -> Xml:
        """The tree that holds the story."""
    @property
    def element_id(self) -> int:
        """The container or paragraph."""
    @property
    def view(self) -> str:
        """Either "current" or "original"."""
    @property
    def text(self) -> str:
        """The whole text, as it is now."""
    def range(self, start: int, end: int) -> NativeRange:
        """The range that `text[start:end]` shows. Offsets out of order or past the end are refused."""
    def find(self, literal: str, start: int = 0) -> NativeRange | None:
        """The first exact occurrence at or after `start`, which counts from the end when negative."""
    def position(self, marker_id: int) -> int:
        """The offset of a bookmark, comment or note marker that stands in one of the story's paragraphs."""

@final
class NativeRange:
    """Two offsets in the text of a story. Any edit of the tree makes it stale."""

    def __new__(cls, story: NativeStory, start: int, end: int) -> NativeRange:
        """The same as `story.range(start, end)`."""
    @property
    def start(self) -> int:
        """The offset of the first character."""
    @property
    def end(self) -> int:
        """The offset that follows the last character."""
    @property
    def story(self) -> NativeStory:
        """The story whose text the offsets count."""
    @property
    def text(self) -> str:
        """The characters of the range."""
    @property
    def paragraph_id(self) -> int:
        """The paragraph that holds the whole range."""
    def replace(self, text: str) -> NativeRange:
        """Replace the range, untracked, and return the range of the new text, which is formatted like its start.

        "\\n" starts a paragraph. Bookmarks stay, and so do comment and note references inside the range: they follow
        the new text in runs of their own. A range inside the result of a field changes only that result.
        NotImplementedError, with the text unchanged, answers a range that cuts a field, leaves a table cell, or takes
        in a tracked change, a hyperlink or an object.
        """

def split(xml: Xml, paragraph: int, offset: int) -> tuple[int, int]:
    """Split a paragraph at an offset of its text and return both halves. The second is `paragraph` itself."""

def join_pair(xml: Xml, first: int, second: int) -> int:
    """Merge a paragraph into the one that follows it, which keeps its properties and is returned."""

# Tracked changes

def revision_ids(story: NativeStory) -> list[int]:
    """The revision elements of a story in document order, supported or not, less those inside another."""

def revision_info(xml: Xml, id: int) -> tuple[str, bool]:
    """The text that a revision inserts or deletes, and whether it tracks a paragraph mark.

    A mark has the text "\\n" and a property change none. Any other revision must be one that `revision_apply` takes.
    """

def revision_properties(xml: Xml, id: int) -> tuple[int, int]:
    """The current and the earlier properties element of a `w:rPrChange` or `w:pPrChange`."""

def revision_apply(xml: Xml, id: int, accept: bool) -> None:
    """Accept or reject one revision.

    Supported are insertions and deletions of runs directly in a paragraph, inserted and deleted marks between two
    paragraphs, and changes of run and paragraph properties. Anything else (a move, a table revision, a revision in
    a hyperlink or in another revision) is a NotImplementedError. When a mark goes, the paragraph after it survives.
    When the begin character of a field goes, so does the rest of the field's code, tracked or not, wherever it stands;
    code inside other markup, such as a smart tag or a content control, makes that a NotImplementedError too.
    """

def revisions_apply(story: NativeStory, accept: bool) -> int:
    """Accept or reject every revision of a story and return their number. If one is refused, nothing changes."""

def revisions_replace(
    story: NativeStory, span: NativeRange, text: str, author: str, date: str | None = None
) -> list[int]:
    """`span.replace(text)` as tracked changes. `span` must start inside `story`.

    Returns the new revisions: the deletions, the deleted marks, then the insertions and inserted marks in document
    order. `date` is RFC 3339 text with an offset, written in UTC; None means now. A leap second, or a year in UTC
    outside 1 to 9999, is a ValueError: a document cannot hold it.
    """

def revisions_format(story: NativeStory, target: int, properties: bytes, author: str, date: str | None = None) -> int:
    """Give a run or paragraph a new `w:rPr` or `w:pPr`, as a tracked change, and return the change.

    A paragraph keeps the properties of its mark and its section. Properties that hold a revision already are a
    NotImplementedError.
    """

# Styles, numbering, properties and settings

@final
class Style:
    """One style of the styles part. It keeps no copy: every attribute reads the markup again."""

    @property
    def xml(self) -> Xml:
        """The styles part."""
    @property
    def node_id(self) -> int:
        """The w:style element."""
    @property
    def id(self) -> str | None:
        """The id by which content refers to the style."""
    @property
    def kind(self) -> str:
        """The style's w:type, which is "paragraph" when it has none."""
    @property
    def name(self) -> str | None:
        """The display name."""
    def apply(self, xml: Xml, id: int) -> None:
        """Give this style to a w:p, w:r or w:tbl, as its kind requires, in any part of its package."""

def style_add(
    package: Package,
    style_id: str,
    display_name: str | None,
    kind: str,
    based_on: str | None,
    paragraph: Sequence[Sequence[int]],
    run: Sequence[Sequence[int]],
) -> Style:
    """Add a custom "paragraph", "character" or "table" style, and the styles part if there is none.

    The display name defaults to the id. A base must exist and be of the same kind. Each item of `paragraph` and `run`
    is the bytes of an XML document, which goes unchecked and in the order given into the style's w:pPr or w:rPr.
    """

def style_get(package: Package, style_id: str) -> Style:
    """The style with that id, or KeyError."""

def style_find(package: Package, display_name: str, kind: str | None = None) -> Style | None:
    """The style with that display name, and of that kind if one is given. Several matches are a ValueError."""

def style_items(package: Package) -> list[Style]:
    """Every style, in document order."""

@final
class Level:
    """One level of a list: a plain value, which `numbering_add` checks. Distances are in twentieths of a point."""

    format: str
    """A value of w:numFmt; "decimal" by default."""
    text: str | None
    """The label, where "%1" stands for the number of the first level. None for a bullet, or the number and a stop."""
    start: int
    indent: int | None
    """None for 720 to each level."""
    hanging: int
    restart: int | None
    """The level, counted from 1, after which this one starts again; 0 for never."""
    def __new__(
        cls,
        format: str = ...,
        text: str | None = None,
        start: int = 1,
        indent: int | None = None,
        hanging: int = 360,
        restart: int | None = None,
    ) -> Level: ...

@final
class NumberingInstance:
    """One list of the numbering part. It keeps no copy: every attribute reads the markup again."""

    @property
    def xml(self) -> Xml:
        """The numbering part."""
    @property
    def node_id(self) -> int:
        """The w:num element."""
    @property
    def id(self) -> int:
        """The id by which paragraphs refer to the list."""
    @property
    def definition(self) -> int:
        """The w:abstractNum element that describes its levels."""
    def apply(self, xml: Xml, id: int, level: int = 0) -> None:
        """Make a paragraph in any part of the package an item of this list, at a level that the list defines."""
    def restart(self, start: int = 1, level: int = 0) -> NumberingInstance:
        """Add a copy of this list in which `level` counts from `start`."""

def numbering_add(package: Package, levels: Sequence[Level]) -> NumberingInstance:
    """Add a definition of one to nine levels, a list that uses it, and the numbering part if there is none."""

def numbering_get(package: Package, ident: int) -> NumberingInstance:
    """The list with that id, or KeyError."""

def numbering_items(package: Package) -> list[NumberingInstance]:
    """Every list, in document order."""

@final
class NativeProperties:
    """The core properties of a package, as plain text that is checked against no type.

    Their names are title, subject, creator, language, identifier, description, created, modified, version, keywords,
    category, revision, contentType, lastPrinted, contentStatus and lastModifiedBy. Any other is a KeyError.
    """

    def __new__(cls, package: Package) -> NativeProperties: ...
    def get(self, name: str) -> str:
        """The value, or KeyError when the property is not set."""
    def set(self, name: str, value: str) -> None:
        """Write a value, and create the core-properties part if there is none."""
    def remove(self, name: str) -> None:
        """Delete a property, or raise KeyError when it is not set."""
    def keys(self) -> list[str]:
        """The properties that are set, in document order."""

@final
class NativeSettings:
    """The settings that hold nothing but a w:val, by the local names of their elements, such as "trackRevisions".

    An unknown name is a KeyError. A setting of any other shape is a NotImplementedError: edit it through `root`.
    """

    def __new__(cls, package: Package) -> NativeSettings: ...
    @property
    def root(self) -> Xml:
        """The settings part. Reading this creates it if there is none."""
    def get(self, name: str) -> bool | str:
        """A bool for an on/off setting, else the text as stored. KeyError when the setting is not set."""
    def set(self, name: str, value: bool | str) -> None:
        """Write a value that the schema allows, and create the settings part if there is none."""
    def remove(self, name: str) -> None:
        """Delete a setting, or raise KeyError when it is not set."""
    def keys(self) -> list[str]:
        """Those of these settings that are set, in document order."""

# Import

def import_content(
    source: Package,
    elements: Sequence[tuple[Xml, int]],
    destination: Package,
    parent: Xml,
    parent_id: int,
    index: int | None = None,
) -> list[int]:
    """Copy paragraphs and tables into a body, header, footer or cell of another package, and return the copies.

    They go to `index`, else before the container's section properties, else to its end. Their styles, numbering,
    images, hyperlinks and bookmarks come along, under new ids and names wherever those would clash; the destination's
    own definitions are never reused. Content that depends on anything else, such as a comment, a note, a field, a
    content control or a tracked change, is refused before the destination changes.
    """

# Comments and footnotes

@final
class NativeComments:
    """The comments of a package's main document."""

    def __new__(cls, package: Package) -> NativeComments:
        """Reads nothing yet."""
    def items(self) -> list[NativeComment]:
        """Every comment, replies included, in the order of the comments part."""
    def get(self, ident: int) -> NativeComment:
        """The comment with that id, or a KeyError."""
    def add(
        self, span: NativeRange, text: str, author: str, initials: str = "", date: str | None = None
    ) -> NativeComment:
        """Comment on a range within one paragraph of the main part. The range is stale afterwards.

        "\\n" starts a paragraph. `date` is RFC 3339 text with an offset, written in UTC, as in `revisions_replace`;
        None means now. The comments part is created if need be, and the comment gets a record in each linkage part
        that the package has.
        """

@final
class NativeComment:
    """One comment. Linkage that is ambiguous or incomplete is a ValueError, which leaves the package unchanged."""

    @property
    def id(self) -> int:
        """The number by which its anchors name it."""
    @property
    def author(self) -> str | None:
        """Who wrote it."""
    @property
    def text(self) -> str:
        """Its paragraphs, joined by "\\n"."""
    @property
    def range(self) -> NativeRange:
        """The text it is about. NotImplementedError unless the main part has exactly one of each of its anchors."""
    @property
    def parent(self) -> NativeComment | None:
        """The comment that it answers."""
    @property
    def replies(self) -> list[NativeComment]:
        """The direct answers to it, in the order of the comments part."""
    @property
    def resolved(self) -> bool:
        """Whether it is marked as done."""
    def resolve(self, value: bool = True) -> None:
        """Mark it as done, or as open again. The rest of its thread stays as it is."""
    def reply(self, text: str, author: str, initials: str = "", date: str | None = None) -> NativeComment:
        """Answer it, on the same text, which must end inside a paragraph. The arguments are those of `add`."""
    def delete(self) -> int:
        """Remove it and its replies at any depth, with their records and anchors, and return their number.

        NotImplementedError when one of them is anchored outside the main part.
        """
    def delete_thread(self) -> int:
        """`delete`, from the comment at the top of its thread."""

@final
class NativeFootnotes:
    """The footnotes of a package. Every method, even one that reads, gives the part the separator notes it lacks."""

    def __new__(cls, package: Package) -> NativeFootnotes:
        """Reads nothing yet."""
    def items(self) -> list[NativeFootnote]:
        """The regular notes, in the order of the footnotes part."""
    def get(self, ident: int) -> NativeFootnote:
        """The first regular note with that number, or a KeyError."""
    def create(self, blocks: Sequence[Sequence[int]]) -> NativeFootnote:
        """A new note holding `blocks`, opened by an empty paragraph when the first block is not one.

        Each block is the XML of a paragraph or table. The first paragraph gets the note's mark, and every paragraph
        without a style gets "FootnoteText". The part and the two footnote styles are created if need be. Nothing
        refers to the note yet: see `NativeFootnote.reference`.
        """
    def add(self, span: NativeRange, blocks: Sequence[Sequence[int]]) -> NativeFootnote:
        """A new note whose reference mark follows `span`'s text, which lies in one paragraph of the main part."""

@final
class NativeFootnote:
    """One regular footnote."""

    @property
    def xml(self) -> Xml:
        """The tree of the footnotes part."""
    @property
    def element_id(self) -> int:
        """Its `w:footnote` in that tree."""
    @property
    def id(self) -> int:
        """The number by which references name it, which need not be the one that is printed."""
    @property
    def text(self) -> str:
        """Its paragraphs, joined by "\\n", without leading white space."""
    def reference(self) -> Xml:
        """A detached run carrying this note's reference mark."""
    def delete(self) -> int:
        """Remove the note and every run referencing it; returns the number of references removed.

        A run that holds other content loses only the reference.
        """

# Bookmarks, hyperlinks and fields

def bookmark_name(text: str) -> str:
    """A name that Word accepts: at most 40 characters, "_" for all but letters and digits, and "B" in front unless
    `text` starts with a letter. Two texts may give the same name.
    """

def field(instruction: str, text: str, properties: Sequence[int] | None = None) -> Xml:
    """A `w:fldSimple` for you to copy into a paragraph. It shows `text` until Word updates it.

    `properties` is the bytes of a `w:rPr` for that text, which declare their own namespaces.
    """

@final
class NativeBookmarks:
    """The bookmarks that start in one story. Both views have the same ones."""

    def __new__(cls, story: NativeStory) -> NativeBookmarks:
        """The story need not belong to a package."""
    def items(self) -> list[NativeBookmark]:
        """Every bookmark, in document order."""
    def find(self, name: str) -> NativeBookmark | None:
        """The bookmark with exactly that name. Several are a ValueError."""
    def add(self, span: NativeRange, name: str) -> NativeBookmark:
        """Mark a range of one paragraph, which may be empty. `name` must be new to the tree, and have no white space.

        NotImplementedError answers a range that cuts a field, or takes in a tracked change or a hyperlink.
        """
    def reference(self, name: str, text: str | None = None, switches: str = "") -> Xml:
        """As `NativeBookmark.reference`. When `text` is given, the bookmark need not exist."""

@final
class NativeBookmark:
    """One bookmark. Once it is removed, only `xml` and `element_id` still answer."""

    @property
    def xml(self) -> Xml:
        """The tree that holds the bookmark."""
    @property
    def element_id(self) -> int:
        """The `w:bookmarkStart`."""
    @property
    def name(self) -> str | None:
        """None when the markup lacks one."""
    @property
    def id(self) -> int:
        """The number that pairs the start with the end."""
    @property
    def range(self) -> NativeRange:
        """The marked text as it is now. A ValueError unless both ends stand in paragraphs of the story."""
    def remove(self) -> None:
        """Remove both ends and leave the text. A bookmark that has no `range` is refused."""
    def reference(self, text: str | None = None, switches: str = "") -> Xml:
        """A REF `field` to this bookmark that shows `text`, by default the marked text.

        The name must consist of letters, digits and "_", and not start with a digit. `switches` is field code.
        """

@final
class NativeHyperlinks:
    """The hyperlinks of one story of a package.

    A target is "#" and the name of a bookmark, or else an external address without white space. All links of a part
    to one address share one relationship.
    """

    def __new__(cls, package: Package, story: NativeStory, part_uri: str | None = None) -> NativeHyperlinks:
        """With `part_uri`, calls that use the story's part refuse a story of any other."""
    def items(self) -> list[NativeHyperlink]:
        """Every `w:hyperlink`, in document order. HYPERLINK fields are not among them."""
    def add(self, span: NativeRange, target: str) -> NativeHyperlink:
        """Make a link of a nonempty range of one paragraph. Its formatting stays as it is.

        NotImplementedError answers a range that cuts a field, or takes in a tracked change, a link or an object.
        """
    def build(self, target: str, children: Sequence[Sequence[int]], part_uri: str | None = None) -> Xml:
        """A `w:hyperlink` for you to copy into a paragraph, holding the document element of each of `children`.

        An external target gets its relationship at once, as by `external_id`.
        """
    def external_id(self, target: str, part_uri: str | None = None) -> str:
        """The id of the relationship to an address from that part, or else the story's. It is added if need be."""

@final
class NativeHyperlink:
    """One hyperlink. Once it is removed, only `xml` and `element_id` still answer."""

    @property
    def xml(self) -> Xml:
        """The tree that holds the link."""
    @property
    def element_id(self) -> int:
        """The `w:hyperlink`."""
    @property
    def anchor(self) -> str | None:
        """The bookmark that it leads to, in this document or in an external target."""
    @property
    def text(self) -> str:
        """Its text in the story's view."""
    @property
    def target(self) -> str | None:
        """The external address, or the name of a part of this package, or else "#" and the anchor, if any."""
    @target.setter
    def target(self, value: str) -> None:
        """Replace both address and anchor, and drop a relationship left unused. A refusal changes nothing."""
    def remove(self) -> None:
        """Leave the content in the link's place, and drop a relationship that is no longer used.

        NotImplementedError answers a link that does not stand directly in an ordinary paragraph.
        """

# Tables

@final
class Table:
    """A handle to one table.

    Any table can be read. Editing one that is not rectangular, or has merged cells or tracked changes, is a
    NotImplementedError. An edit that is refused changes nothing. In the text of a cell, "\\n" starts a paragraph.
    """

    def __new__(cls, xml: Xml, node_id: int) -> Table:
        """The table whose `w:tbl` is `node_id`."""
    @staticmethod
    def add(
        xml: Xml, parent: int, values: Sequence[Sequence[str]], widths: Sequence[int], index: int | None = None
    ) -> Table:
        """Add an unformatted table, given row by row, to a body, cell, header, footer, note or comment.

        `widths` are in twips, 1,440 to the inch. Without the child position `index`, the table follows the blocks
        that are there, except that a cell's closing paragraph stays last.
        """
    @property
    def xml(self) -> Xml:
        """The tree that holds the table."""
    @property
    def node_id(self) -> int:
        """The `w:tbl`."""
    @property
    def rows(self) -> list[int]:
        """The `w:tr` children."""
    def cells(self, row: int) -> list[int]:
        """The `w:tc` children of a row, which counts from the end when negative."""
    def insert_row(self, index: int, values: Sequence[str] | None = None) -> int:
        """Insert a row formatted like the one at `index`, and return it. The row count appends one like the last."""
    def delete_row(self, index: int) -> None:
        """Delete a row, counted from the end when negative: not the only one, nor one with a bookmark or comment.

        Notes and relationships that its cells refer to stay in the package.
        """
    def insert_column(self, index: int) -> list[int]:
        """Insert an empty column, as wide as the one at `index` and formatted like it, and return its cells.

        The column count appends one like the last.
        """
    def delete_column(self, index: int) -> None:
        """`delete_row` for a column. The others keep their widths."""

# Comparison

def compare(original: Package, revised: Package, author: str, date: str | None = None) -> Package:
    """A copy of `original` in which the differences of its body from that of `revised` are tracked changes.

    Accepting them all gives the revised text and formatting, and rejecting them all the original's. Text is compared
    word by word, in table cells too. `date` is as in `revisions_replace`, by default now. Neither package changes.

    NotImplementedError answers what tracked changes cannot express here: a difference in any other part (document
    properties and save history aside), in the shape or properties of a table, in sections or paragraph marks; a
    changed paragraph that holds a drawing or other opaque content; a form field that is added, removed or set
    differently; and revisions that are not yet resolved. ValueError answers a line feed that is added within `w:t`.

    Links in changed paragraphs become HYPERLINK fields. An inserted bookmark replaces its namesake, untracked. An
    inserted paragraph mark takes its neighbour's run properties. Differences only in bookmarks, in the place of a note
    or comment reference, in formatting inside a simple field, or in link targets outside the body go unrecorded.
    """
