#include "text/word_ids.hpp"

#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/integers.hpp"
#include "platform/unicode.hpp"
#include "text/word.hpp"
#include "xml/follower.hpp"

namespace tavix::text {
namespace {

enum class Marker : std::uint8_t { none, start, end };

/// What one element adds to the index.
struct Entry {
  std::string local;  ///< Empty for an element of another namespace.
  Marker marker = Marker::none;
  std::optional<std::string> id;
  std::optional<std::string> name;  ///< Of a bookmark marker.
};

std::optional<Entry> entry_of(const xml::Element& element) {
  const bool word = element.name.in(ns::w);
  const std::string_view local = word ? element.name.local() : std::string_view();
  Marker marker = Marker::none;
  if (local == "bookmarkStart") marker = Marker::start;
  if (local == "bookmarkEnd") marker = Marker::end;
  const std::optional<std::string_view> id = element.attribute(ns::w, "id");
  if (!id && marker == Marker::none) return std::nullopt;
  Entry entry{.local = std::string(local), .marker = marker};
  if (id) entry.id = std::string(*id);
  if (marker != Marker::none) {
    if (const auto name = element.attribute(ns::w, "name")) entry.name = std::string(*name);
  }
  return entry;
}

/// A tree has too few nodes for the ids drawn to reach a value that needs more than 32 bits.
std::optional<std::int64_t> revision_reading(std::string_view id) {
  return parse_integer<std::uint32_t>(unicode::trimmed(id));
}

std::optional<std::int64_t> decimal_reading(std::string_view id) { return parse_integer<std::int64_t>(id); }

/// Takes `node` out of the set at `key`, and the set out of `map` once it is empty.
template <class Map, class Key>
void drop(Map& map, const Key& key, NodeId node) {
  const auto found = map.find(key);
  found->second.erase(node);
  if (found->second.empty()) map.erase(found);
}

template <class Map, class Key>
const auto& found_or_empty(const Map& map, const Key& key) {
  static const typename Map::mapped_type none;
  const auto found = map.find(key);
  return found == map.end() ? none : found->second;
}

}  // namespace

const NodeSet& WordIds::with_text(std::string_view local, std::string_view text) const {
  return found_or_empty(texts_of(local), text);
}

const NodeSet& WordIds::numbered(std::string_view local, std::int64_t number) const {
  return found_or_empty(found_or_empty(by_number_, local), number);
}

const std::map<std::string, NodeSet, std::less<>>& WordIds::texts_of(std::string_view local) const {
  return found_or_empty(by_text_, local);
}

bool WordIds::bookmark_name_used(std::string_view name) const {
  return bookmark_starts_.contains(name) || bookmark_ends_.contains(name);
}

const NodeSet& WordIds::bookmark_starts(std::string_view name) const {
  return found_or_empty(bookmark_starts_, name);
}

/// The index of one tree, with what it needs to follow the tree's edits.
class WordIdIndex {
 public:
  const WordIds& up_to_date(const Document& doc) {
    follower_.catch_up(
        doc, [&] { read_all(doc); },
        [&](NodeId id) {
          // Copied first, when a `RevisionIds` still holds the numbers as they were.
          if (ids_.revision_ids_.use_count() > 1) {
            ids_.revision_ids_ = std::make_shared<NumberSet>(*ids_.revision_ids_);
          }
          read_again(doc, id);
        });
    return ids_;
  }

  std::mutex mutex;

 private:
  void read_all(const Document& doc) {
    entries_.clear();
    ids_ = WordIds();
    for (const NodeId id : doc.descendants(doc.root())) read(doc, id);
  }

  void read_again(const Document& doc, NodeId id) {
    if (const auto old = entries_.find(id); old != entries_.end()) {
      forget(id, old->second);
      entries_.erase(old);
    }
    if (doc.find_element(id) != nullptr) read(doc, id);
  }

  void read(const Document& doc, NodeId id) {
    std::optional<Entry> entry = entry_of(*doc.find_element(id));
    if (!entry) return;
    count(id, *entry);
    entries_.emplace(id, std::move(*entry));
  }

  void count(NodeId id, const Entry& entry) {
    if (entry.id) {
      if (const auto number = revision_reading(*entry.id)) ids_.revision_ids_->insert(*number);
      if (!entry.local.empty()) {
        ids_.by_text_[entry.local][*entry.id].insert(id);
        if (const auto number = decimal_reading(*entry.id)) ids_.by_number_[entry.local][*number].insert(id);
      }
    }
    if (entry.marker == Marker::none) return;
    if (entry.name) {
      (entry.marker == Marker::start ? ids_.bookmark_starts_ : ids_.bookmark_ends_)[*entry.name].insert(id);
    }
    if (const auto number = entry.id ? decimal_reading(*entry.id) : std::nullopt) {
      ids_.bookmark_ids_.insert(*number);
    } else {
      ids_.bookmarks_without_id_.insert(id);
    }
  }

  void forget(NodeId id, const Entry& entry) {
    if (entry.id) {
      if (const auto number = revision_reading(*entry.id)) ids_.revision_ids_->erase(*number);
      if (!entry.local.empty()) {
        auto& texts = ids_.by_text_.find(entry.local)->second;
        drop(texts, *entry.id, id);
        if (texts.empty()) ids_.by_text_.erase(entry.local);
        if (const auto number = decimal_reading(*entry.id)) {
          auto& numbers = ids_.by_number_.find(entry.local)->second;
          drop(numbers, *number, id);
          if (numbers.empty()) ids_.by_number_.erase(entry.local);
        }
      }
    }
    if (entry.marker == Marker::none) return;
    if (entry.name) {
      drop(entry.marker == Marker::start ? ids_.bookmark_starts_ : ids_.bookmark_ends_, *entry.name, id);
    }
    if (const auto number = entry.id ? decimal_reading(*entry.id) : std::nullopt) {
      ids_.bookmark_ids_.erase(*number);
    } else {
      ids_.bookmarks_without_id_.erase(id);
    }
  }

  WordIds ids_;
  std::unordered_map<NodeId, Entry> entries_;
  xml::Follower follower_;
};

void with_word_ids(const Document& doc, const std::function<void(const WordIds&)>& use) {
  auto& index = doc.annex().get<WordIdIndex>();
  const std::lock_guard lock(index.mutex);
  use(index.up_to_date(doc));
}

RevisionIds::RevisionIds(const Document& doc) {
  with_word_ids(doc, [&](const WordIds& ids) { used_ = ids.revision_ids(); });
}

}  // namespace tavix::text
