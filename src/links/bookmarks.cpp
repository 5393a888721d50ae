#include "links/bookmarks.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

#include "links/fields.hpp"
#include "links/names.hpp"
#include "links/selection.hpp"
#include "platform/containers.hpp"
#include "platform/integers.hpp"
#include "text/isolate.hpp"
#include "text/word.hpp"
#include "text/word_ids.hpp"

namespace tavix::links {
namespace {

bool is_start(const Document& doc, NodeId id) noexcept { return doc.is(id, ns::w, "bookmarkStart"); }
bool is_end(const Document& doc, NodeId id) noexcept { return doc.is(id, ns::w, "bookmarkEnd"); }

[[noreturn]] void throw_name_used() { throw Error::invalid("Bookmark name already exists"); }

std::int64_t id_of(const Document& doc, NodeId marker) { return text::required_id(doc, marker, "bookmark"); }

/// What reading every marker of the tree in document order gives: the first that has the name or no valid id
/// refuses, else the smallest free id. Only when both kinds of refusal are there does it take that reading.
std::int64_t free_id(const Document& doc, std::string_view name) {
  const auto read_markers = [&] {
    IdAllocator ids(0);
    for (const NodeId id : doc.descendants(doc.root())) {
      if (!is_start(doc, id) && !is_end(doc, id)) continue;
      if (doc.attribute(id, ns::w, "name") == name) throw_name_used();
      ids.take(id_of(doc, id));
    }
    return ids.draw();
  };
  std::optional<std::int64_t> free;
  bool refused_by_name = false;
  text::with_word_ids(
      doc, [&] { free = read_markers(); },
      [&](const text::WordIds& ids) {
        const bool name_used = ids.bookmark_name_used(doc, name);
        const bool id_invalid = !ids.bookmarks_without_id().empty();
        refused_by_name = name_used && !id_invalid;
        if (!name_used && !id_invalid) free = ids.free_bookmark_id();
      });
  if (free) return *free;
  if (refused_by_name) throw_name_used();
  // A marker without a valid id refuses, unless one before it has the name.
  return read_markers();
}

/// Whether `node` is `story` or lies inside it.
bool within(const Document& doc, NodeId story, NodeId node) {
  if (node == story) return true;
  return std::ranges::any_of(doc.ancestors(node), [&](NodeId above) { return above == story; });
}

}  // namespace

std::optional<std::string> Bookmark::name() const { return story.xml.attribute(node, ns::w, "name"); }

std::int64_t Bookmark::id() const { return id_of(*story.xml.read(), node); }

NodeId Bookmark::end() const {
  const xml::XmlRead doc = story.xml.read();
  const std::int64_t own_id = id_of(*doc, node);
  doc->check_live(story.element);
  const auto in_story = [&](NodeId each) { return within(*doc, story.element, each); };
  std::size_t starts = 0;
  std::vector<NodeId> ends;
  text::with_word_ids(*doc, [&](const text::WordIds& ids) {
    if (std::ranges::any_of(ids.bookmarks_without_id(), in_story)) {
      throw Error::invalid("Invalid bookmark ID");
    }
    starts = std::ranges::count_if(ids.numbered("bookmarkStart", own_id), in_story);
    std::ranges::copy_if(ids.numbered("bookmarkEnd", own_id), std::back_inserter(ends), in_story);
  });
  if (starts != 1) throw Error::invalid("Ambiguous bookmark ID");
  if (ends.empty()) throw Error::invalid("Bookmark end is missing from this story");
  if (ends.size() > 1) throw Error::invalid("Ambiguous bookmark end");
  return ends.front();
}

text::Range Bookmark::range() const {
  return story.range_between(node, [this] { return end(); });
}

std::string Bookmark::text() const { return range().text(); }

Xml Bookmark::reference(std::optional<std::string_view> shown, std::string_view switches) const {
  const std::optional<std::string> own_name = name();
  if (!own_name) throw Error::invalid("Bookmark name is missing");
  return ref_field(*own_name, shown ? std::string(*shown) : text(), switches);
}

void Bookmark::remove() const {
  story.check_writable();
  const std::array markers = {end(), node};
  range();  // For its refusals.
  story.xml.edit([&](Document& doc) { doc.remove_all(markers); });
}

std::vector<Bookmark> Bookmarks::items() const {
  std::vector<Bookmark> bookmarks;
  for (const NodeId id : text::descendants_named(*story.xml.read(), story.element, "bookmarkStart")) {
    bookmarks.push_back({story, id});
  }
  return bookmarks;
}

std::optional<Bookmark> Bookmarks::find(std::string_view name) const {
  const xml::XmlRead doc = story.xml.read();
  doc->check_live(story.element);
  std::optional<NodeId> start;
  const auto ambiguous = [] { return Error::invalid("Ambiguous bookmark name"); };
  text::with_word_ids(
      *doc,
      [&] {
        start = find_only(
            doc->descendants(story.element),
            [&](NodeId id) { return is_start(*doc, id) && doc->attribute(id, ns::w, "name") == name; },
            ambiguous);
      },
      [&](const text::WordIds& ids) {
        for (const NodeId each : ids.bookmark_starts(*doc, name)) {
          if (!within(*doc, story.element, each)) continue;
          if (start) throw ambiguous();
          start = each;
        }
      });
  if (!start) return std::nullopt;
  return Bookmark{story, *start};
}

Bookmark Bookmarks::add(const text::Range& span, std::string_view name) const {
  const text::Selection selected = selection(story, span, text::Leniency::lenient);
  name_value(name);
  const std::int64_t id = free_id(*story.xml.read(), name);
  Document start = text::new_marker("bookmarkStart", id);
  start.set_attribute(start.root(), ns::w, "name", name, "w");
  const Document end = text::new_marker("bookmarkEnd", id);

  const NodeId node = span.edit([&](Document& doc) {
    text::check_isolable(doc, selected);
    const text::Isolated isolated = text::isolate(doc, selected);
    doc.capacity(2);  // Both markers or neither.
    doc.import_at(end, isolated.paragraph, isolated.end);
    return doc.import_at(start, isolated.paragraph, isolated.start);
  });
  return {story, node};
}

Xml Bookmarks::reference(std::string_view name, std::optional<std::string_view> shown,
                         std::string_view switches) const {
  if (shown) return ref_field(name, *shown, switches);
  const std::optional<Bookmark> bookmark = find(name);
  if (!bookmark) throw Error::missing("No bookmark named {}", name);
  return ref_field(name, bookmark->text(), switches);
}

}  // namespace tavix::links
