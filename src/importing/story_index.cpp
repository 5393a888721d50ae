#include "importing/story_index.hpp"

#include <utility>

#include "importing/identifiers.hpp"
#include "platform/integers.hpp"

namespace tavix::importing {
namespace {

constexpr std::size_t bookmark = 0;
constexpr std::size_t drawing = 1;
constexpr std::size_t paragraph = 2;

std::optional<std::string> owned(std::optional<std::string_view> text) {
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

}  // namespace

void StoryIndex::bring_up_to_date(const Document& doc, std::optional<std::string_view> story) {
  if (story != story_) {
    story_ = owned(story);
    follower_ = {};
  }
  follower_.catch_up(doc, [&] { read(doc); }, [&](NodeId id) { refresh(doc, id); });
}

void StoryIndex::read(const Document& doc) {
  entries_.clear();
  spaces_ = {};
  names_.clear();
  malformed_ = 0;
  others_ = 0;
  if (doc.find_element(doc.root()) == nullptr) return;
  entries_.reserve(doc.slot_count() / 8);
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
    entry.counts |= 1U << space;
    const std::optional<std::int64_t> value = text ? parse_integer<std::int64_t>(*text, radix) : std::nullopt;
    if (value) {
      entry.values[space] = *value;
    } else {
      entry.malformed |= 1U << space;
    }
  };
  const bool starts_bookmark = element.name.is(ns::w, "bookmarkStart");
  if (starts_bookmark || element.name.is(ns::w, "bookmarkEnd")) {
    note(bookmark, element.attribute(ns::w, "id"), 10);
    if (starts_bookmark) entry.bookmark_name = owned(element.attribute(ns::w, "name"));
  }
  if (has_drawing_id(element)) note(drawing, element.attribute(ns::none, "id"), 10);
  if (const auto paragraph_id = element.attribute(ns::w14, "paraId")) note(paragraph, paragraph_id, 16);
  if (!entry.is_other && !entry.bookmark_name && entry.counts == 0) return;
  count(id, entry, 1);
  entries_.emplace(id, std::move(entry));
}

void StoryIndex::forget(NodeId id) {
  const auto found = entries_.find(id);
  if (found == entries_.end()) return;
  count(id, found->second, -1);
  entries_.erase(found);
}

void StoryIndex::count(NodeId id, const Entry& entry, int change) {
  if (entry.is_other) others_ += change;
  if (entry.bookmark_name) {
    change > 0 ? names_.add(*entry.bookmark_name, id) : names_.remove(*entry.bookmark_name, id);
  }
  for (std::size_t space = 0; space < spaces_.size(); ++space) {
    if ((entry.counts & (1U << space)) == 0) continue;
    if ((entry.malformed & (1U << space)) != 0) {
      malformed_ += change;
    } else {
      change > 0 ? spaces_[space].add(entry.values[space]) : spaces_[space].remove(entry.values[space]);
    }
  }
}

}  // namespace tavix::importing
