#include "text/story.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/unicode.hpp"
#include "text/word.hpp"

namespace tavix::text {
namespace {

/// The text of a story, or as much of it as it takes for `enough(text)`, asked after each row, to hold.
template <class Enough>
std::string read_text(const Document& doc, const Story& story, Enough enough) {
  std::string text;
  std::size_t length = 0;
  scan_rows(doc, story.element, story.view, Detail::text, [&](const Row& row) {
    text += row.separator(length);
    text += row.projection.text;
    length = row.end();
    return !enough(std::string_view(text));
  });
  return text;
}

std::string whole_text(const Document& doc, const Story& story) {
  return read_text(doc, story, [](std::string_view) { return false; });
}

/// The offset of the first occurrence of `literal` at or after the offset `from`.
std::optional<std::size_t> search(std::string_view text, std::string_view literal, std::size_t from) {
  const std::string_view rest = text.substr(unicode::byte_offset(text, from));
  // Unlike `string_view::find`, this is linear whatever the literal.
  const auto* match =
      static_cast<const char*>(memmem(rest.data(), rest.size(), literal.data(), literal.size()));
  if (match == nullptr) return std::nullopt;
  return from + unicode::length({rest.data(), match});
}

/// Looks again each time the text has doubled, so that an early match spares reading the rest.
std::optional<std::size_t> find_from_start(const Document& doc, const Story& story, std::string_view literal,
                                           std::size_t from) {
  std::size_t searched = 0;
  const std::string text = read_text(doc, story, [&](std::string_view so_far) {
    if (so_far.size() <= 2 * searched) return false;
    searched = so_far.size();
    return search(so_far, literal, from).has_value();
  });
  return search(text, literal, from);
}

std::optional<std::size_t> find_from_end(const Document& doc, const Story& story, std::string_view literal,
                                         std::int64_t start) {
  const std::string text = whole_text(doc, story);
  const auto length = static_cast<std::int64_t>(unicode::length(text));
  return search(text, literal, std::max<std::int64_t>(length + start, 0));
}

/// The state revision of a tree in which `node` is live.
std::uint64_t revision_with(const Xml& tree, NodeId node) {
  const xml::XmlRead doc = tree.read();
  doc->check_live(node);
  return doc.revision();
}

}  // namespace

Story Story::of(Xml xml, NodeId element, View view) {
  {
    const xml::XmlRead doc = xml.read();
    doc->check_live(element);
    const std::string_view local = name(*doc, element);
    if (local != "p" && !container(local)) {
      throw Error::invalid("Expected a Word story container or paragraph");
    }
  }
  return {std::move(xml), element, view};
}

std::string Story::text() const { return whole_text(*xml.read(), *this); }

Range Story::range(std::size_t start, std::size_t end) const {
  const xml::XmlRead doc = xml.read();
  std::size_t reached = 0;
  scan_rows(*doc, element, view, Detail::text, [&](const Row& row) {
    reached = row.end();
    return reached < end;
  });
  if (start > end || end > reached) throw_outside_story();
  return {*this, start, end, doc.revision()};
}

std::optional<Range> Story::find(std::string_view literal, std::int64_t start) const {
  if (literal.empty()) throw Error::invalid("find requires a nonempty literal string");
  const xml::XmlRead doc = xml.read();
  const std::optional<std::size_t> match =
      start < 0 ? find_from_end(*doc, *this, literal, start) : find_from_start(*doc, *this, literal, start);
  if (!match) return std::nullopt;
  return Range{*this, *match, *match + unicode::length(literal), doc.revision()};
}

std::size_t Story::position(NodeId marker_id) const {
  const xml::XmlRead doc = xml.read();
  if (!marker(name(*doc, marker_id))) throw Error::invalid("Expected a zero-width Word marker in this story");
  doc->check_live(element);

  if (const std::optional<NodeId> holder = enclosing(*doc, marker_id, {"p"})) {
    const std::optional<std::size_t> start = row_start(*doc, element, view, *holder);
    const Projection projection = paragraph(*doc, *holder, view, Detail::markers);
    if (start && projection.markers.contains(marker_id)) return *start + projection.markers.at(marker_id);
  }
  throw Error::invalid("Marker is outside the projected story");
}

Range Story::range_between(NodeId first, const std::function<NodeId()>& find_last) const {
  const std::uint64_t revision = revision_with(xml, first);
  const std::size_t start = position(first);
  Range marked = range(start, position(find_last()));
  marked.revision = revision;
  return marked;
}

void Story::check_writable() const {
  if (view == View::original) throw Error::unsupported("Original text view is read-only");
}

}  // namespace tavix::text
