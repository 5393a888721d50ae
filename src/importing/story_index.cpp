#include "importing/story_index.hpp"

#include <utility>

#include "importing/identifiers.hpp"
#include "platform/integers.hpp"

namespace tavix::importing {
namespace {

constexpr std::size_t bookmark = 0;
constexpr std::size_t drawing = 1;
constexpr std::size_t paragraph = 2;

constexpr unsigned bit(std::size_t space) { return 1U << space; }

std::optional<std::string> owned(std::optional<std::string_view> text) {
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

}  // namespace

StoryIndex::StoryIndex(const Document& doc, std::optional<std::string_view> story) : story_(owned(story)) {
  read(doc);
}

void StoryIndex::read(const Document& doc) {
  entries_.clear(doc.slot_count());
  spaces_ = {};
  names_.clear();
  malformed_ = 0;
  others_ = 0;
  if (doc.find_element(doc.root()) == nullptr) return;
  for (const NodeId id : doc.descendants(doc.root())) enter(doc, id);
}

void StoryIndex::refresh(const Document& doc, NodeId id) {
  forget(id);
  if (doc.find_element(id) != nullptr) enter(doc, id);
}

void StoryIndex::enter(const Document& doc, NodeId id) {
  const xml::Element& element = doc.element(id);
  Entry entry;
  if (story_) {
    if (id == doc.root()) return;
    entry.is_other = doc.parent(id) == doc.root() && !element.name.is(ns::w, *story_);
  }
  const auto note = [&](std::size_t space, std::optional<std::string_view> text, int radix) {
    entry.counts = static_cast<std::uint8_t>(entry.counts | bit(space));
    const std::optional<std::int64_t> value = text ? parse_integer<std::int64_t>(*text, radix) : std::nullopt;
    if (value) {
      entry.values[space] = *value;
    } else {
      entry.malformed = static_cast<std::uint8_t>(entry.malformed | bit(space));
    }
  };
  const bool starts_bookmark = element.name.is(ns::w, "bookmarkStart");
  if (starts_bookmark || element.name.is(ns::w, "bookmarkEnd")) {
    note(bookmark, element.attribute(ns::w, "id"), 10);
  }
  if (has_drawing_id(element)) note(drawing, element.attribute(ns::none, "id"), 10);
  if (const auto paragraph_id = element.attribute(ns::w14, "paraId")) note(paragraph, paragraph_id, 16);
  const std::optional<std::string_view> name =
      starts_bookmark ? element.attribute(ns::w, "name") : std::nullopt;
  if (!entry.is_other && !name && entry.counts == 0) return;
  if (name) entry.bookmark_name = &names_.add(*name, id);
  count(id, entry, 1);
  entries_.insert(id, entry);
}

void StoryIndex::forget(NodeId id) {
  Entry* entry = entries_.find(id);
  if (entry == nullptr) return;
  count(id, *entry, -1);
  entries_.erase(id);
}

void StoryIndex::count(NodeId id, Entry& entry, int change) {
  if (entry.is_other) others_ += change;
  if (entry.bookmark_name != nullptr && change < 0) {
    names_.remove(*entry.bookmark_name, id);
    entry.bookmark_name = nullptr;
  }
  for (std::size_t space = 0; space < spaces_.size(); ++space) {
    if ((entry.counts & bit(space)) == 0) continue;
    if ((entry.malformed & bit(space)) != 0) {
      malformed_ += change;
    } else {
      change > 0 ? spaces_[space].insert(entry.values[space]) : spaces_[space].erase(entry.values[space]);
    }
  }
}

}  // namespace tavix::importing
