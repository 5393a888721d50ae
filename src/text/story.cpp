#include "text/story.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/unicode.hpp"
#include "text/word.hpp"

namespace tavix::text {
namespace {

std::string whole_text(const Document& doc, const Story& story) {
  std::string text;
  std::size_t length = 0;
  scan_rows(doc, story.element, story.view, Detail::text, [&](const Row& row) {
    text += row.separator(length);
    text += row.projection.text;
    length = row.end();
    return true;
  });
  return text;
}

/// The offset of the first occurrence of `literal` at or after the offset `from` of a text that starts at
/// the offset `origin` of its story.
std::optional<std::size_t> search(std::string_view text, std::size_t origin, std::string_view literal,
                                  std::size_t from) {
  const std::string_view rest = text.substr(unicode::byte_offset(text, from - origin));
  // Unlike `string_view::find`, this is linear whatever the literal.
  const auto* match =
      static_cast<const char*>(memmem(rest.data(), rest.size(), literal.data(), literal.size()));
  if (match == nullptr) return std::nullopt;
  return from + unicode::length({rest.data(), match});
}

/// Reads the story from the row that holds `from`, and looks again each time the text read has doubled, so
/// that an early match spares reading the rest.
std::optional<std::size_t> find_from(const Document& doc, const Story& story, std::string_view literal,
                                     std::size_t from) {
  std::string text;
  std::optional<std::size_t> origin;
  std::size_t reached = 0;
  std::size_t searched = 0;
  std::optional<std::size_t> match;
  scan_rows_from(doc, story.element, story.view, from, Detail::text, [&](const Row& row) {
    if (!origin) {
      origin = row.start;
    } else {
      text += row.separator(reached);
    }
    text += row.projection.text;
    reached = row.end();
    if (text.size() <= 2 * searched) return true;
    searched = text.size();
    match = search(text, *origin, literal, std::max(from, *origin));
    return !match;
  });
  // What was read last is searched once, here or above.
  if (match || searched == text.size()) return match;
  return search(text, *origin, literal, std::max(from, *origin));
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
  const bool reaches = story_reaches(*doc, element, view, end);
  if (start > end || !reaches) throw_outside_story();
  return {*this, start, end, doc.revision()};
}

std::optional<Range> Story::find(std::string_view literal, std::int64_t start) const {
  if (literal.empty()) throw Error::invalid("find requires a nonempty literal string");
  const xml::XmlRead doc = xml.read();
  const auto from = start < 0 ? static_cast<std::size_t>(std::max<std::int64_t>(
                                    static_cast<std::int64_t>(story_length(*doc, element, view)) + start, 0))
                              : static_cast<std::size_t>(start);
  const std::optional<std::size_t> match = find_from(*doc, *this, literal, from);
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
