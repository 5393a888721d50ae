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
  const bool starts_bookmark = element.name.is(ns::w, "bookmarkStart");
  if (starts_bookmark || element.name.is(ns::w, "bookmarkEnd")) {
    entry.counts[bookmark] = true;
    entry.values[bookmark] = owned(element.attribute(ns::w, "id"));
    if (starts_bookmark) entry.bookmark_name = owned(element.attribute(ns::w, "name"));
  }
  if (has_drawing_id(element)) {
    entry.counts[drawing] = true;
    entry.values[drawing] = owned(element.attribute(ns::none, "id"));
  }
  if (const auto paragraph_id = element.attribute(ns::w14, "paraId")) {
    entry.counts[paragraph] = true;
    entry.values[paragraph] = std::string(*paragraph_id);
  }
  if (!entry.is_other && !entry.bookmark_name && entry.counts == std::array<bool, 3>{}) return;
  count(entry, 1);
  entries_.emplace(id, std::move(entry));
}

void StoryIndex::forget(NodeId id) {
  const auto found = entries_.find(id);
  if (found == entries_.end()) return;
  count(found->second, -1);
  entries_.erase(found);
}

void StoryIndex::count(const Entry& entry, int change) {
  if (entry.is_other) others_ += change;
  if (entry.bookmark_name) {
    change > 0 ? names_.add(*entry.bookmark_name) : names_.remove(*entry.bookmark_name);
  }
  for (std::size_t space = 0; space < spaces_.size(); ++space) {
    if (!entry.counts[space]) continue;
    const std::optional<std::string>& text = entry.values[space];
    const int radix = space == paragraph ? 16 : 10;
    const std::optional<std::int64_t> value = text ? parse_integer<std::int64_t>(*text, radix) : std::nullopt;
    if (!value) {
      malformed_ += change;
    } else {
      change > 0 ? spaces_[space].add(*value) : spaces_[space].remove(*value);
    }
  }
}

}  // namespace tavix::importing
