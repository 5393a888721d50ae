#include "text/word_ids.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/containers.hpp"
#include "platform/error.hpp"
#include "platform/integers.hpp"
#include "platform/unicode.hpp"
#include "text/word.hpp"
#include "xml/cache.hpp"

namespace tavix::text {
namespace {

/// The kinds that every index knows, and with these numbers.
constexpr std::uint32_t no_kind = 0;  ///< An element of another namespace.
constexpr std::uint32_t start_kind = 1;
constexpr std::uint32_t end_kind = 2;

/// A tree has too few nodes for the ids drawn to reach a value that needs more than 32 bits.
std::optional<std::int64_t> revision_reading(std::string_view id) {
  return parse_integer<std::uint32_t>(unicode::trimmed(id));
}

std::int64_t name_hash(std::string_view name) {
  return static_cast<std::int64_t>(std::hash<std::string_view>()(name));
}

bool is_marker(std::uint32_t kind) noexcept { return kind == start_kind || kind == end_kind; }

}  // namespace

std::vector<NodeId> WordIds::numbered(std::string_view local, std::int64_t number) const {
  return numbered(local, std::span(&number, 1));
}

std::vector<NodeId> WordIds::numbered(std::string_view local, std::span<const std::int64_t> numbers) const {
  const auto kind = kinds_.find(local);
  if (kind == kinds_.end()) return {};
  std::vector<NodeId> found;
  for (const std::int64_t number : numbers) {
    const auto [first, last] = by_number_.equal_range({kind->second, number});
    for (auto each = first; each != last; ++each) found.push_back(each->second);
  }
  return found;
}

const WordIds::Counted& WordIds::counted(std::string_view local) const {
  const auto kind = kinds_.find(local);
  static const Counted none;
  const Counted* found = kind == kinds_.end() ? nullptr : find_value(counted_, kind->second);
  return found == nullptr ? none : *found;
}

std::vector<NodeId> WordIds::named(const Document& doc, Kind kind, std::string_view name) const {
  std::vector<NodeId> found;
  const auto [first, last] = by_name_.equal_range({kind, name_hash(name)});
  for (auto each = first; each != last; ++each) {
    if (doc.attribute(each->second, ns::w, "name") == name) found.push_back(each->second);
  }
  return found;
}

bool WordIds::bookmark_name_used(const Document& doc, std::string_view name) const {
  return !named(doc, start_kind, name).empty() || !named(doc, end_kind, name).empty();
}

std::vector<NodeId> WordIds::bookmark_starts(const Document& doc, std::string_view name) const {
  return named(doc, start_kind, name);
}

/// The index of one tree, which follows the tree's edits.
class WordIdIndex {
 public:
  explicit WordIdIndex(const Document& doc) : slots_(doc.slot_count()) {
    for (const std::string_view known : {"", "bookmarkStart", "bookmarkEnd"}) kind_of(known);
    for (const NodeId id : doc.descendants(doc.root())) read(doc, id);
  }

  bool catch_up(const Document& doc, std::span<const NodeId> touched) {
    // Copied first, when a `RevisionIds` still holds the numbers as they were.
    if (ids_.revision_ids_.use_count() > 1) {
      ids_.revision_ids_ = std::make_shared<NumberSet>(*ids_.revision_ids_);
    }
    for (const NodeId id : touched) read_again(doc, id);
    return true;
  }

  /// What reading it again costs: a walk through the whole tree, however few elements have ids.
  std::size_t size() const noexcept { return slots_; }

  /// Whether both read the same elements alike, and file and count them alike. Each numbers the names it met
  /// in its own order, so that kinds are compared by name.
  bool operator==(const WordIdIndex& other) const {
    const auto same_entries = std::ranges::all_of(entries_, [&](const auto& each) {
      const auto found = other.entries_.find(each.first);
      if (found == other.entries_.end()) return false;
      Entry theirs = found->second;
      theirs.kind = each.second.kind;
      return name_of(each.second.kind) == other.name_of(found->second.kind) && theirs == each.second;
    });
    const auto same_counts = std::ranges::equal(counts(), other.counts(), [](const auto& a, const auto& b) {
      return a.first == b.first && a.second->numbers == b.second->numbers &&
             a.second->malformed == b.second->malformed;
    });
    std::vector<NodeId> these = ids_.bookmarks_without_id_;
    std::vector<NodeId> those = other.ids_.bookmarks_without_id_;
    std::ranges::sort(these);
    std::ranges::sort(those);
    return entries_.size() == other.entries_.size() && same_entries && same_counts && these == those &&
           *ids_.revision_ids_ == *other.ids_.revision_ids_ &&
           ids_.bookmark_ids_ == other.ids_.bookmark_ids_ &&
           filing(ids_.by_number_) == other.filing(other.ids_.by_number_) &&
           filing(ids_.by_name_) == other.filing(other.ids_.by_name_);
  }

  const WordIds& ids() const noexcept { return ids_; }

 private:
  /// What one element adds to the index: what it held when it was read, so that it can be forgotten.
  struct Entry {
    WordIds::Kind kind = no_kind;
    bool has_id = false;                   ///< Whether it has a `w:id` at all.
    std::optional<std::int64_t> number;    ///< As `word_id` reads it.
    std::optional<std::int64_t> revision;  ///< As a revision id.
    std::optional<std::int64_t> name;      ///< The hash of a bookmark's name.

    bool operator==(const Entry&) const = default;
  };

  std::string_view name_of(WordIds::Kind kind) const { return *ids_.kind_names_[kind]; }

  /// The elements filed under each key of `map`, its kind by name, in the order of their ids.
  std::map<std::pair<std::string_view, std::int64_t>, std::vector<NodeId>> filing(
      const WordIds::Multimap& map) const {
    std::map<std::pair<std::string_view, std::int64_t>, std::vector<NodeId>> filed;
    for (const auto& [key, id] : map) filed[{name_of(key.kind), key.value}].push_back(id);
    for (auto& [key, ids] : filed) std::ranges::sort(ids);
    return filed;
  }

  /// The ids counted for each name of which some element has one: a name whose elements all went may keep
  /// an empty count.
  std::map<std::string_view, const WordIds::Counted*> counts() const {
    std::map<std::string_view, const WordIds::Counted*> counted;
    for (const auto& [kind, each] : ids_.counted_) {
      if (!each.numbers.empty() || each.malformed > 0) counted.emplace(name_of(kind), &each);
    }
    return counted;
  }

  WordIds::Kind kind_of(std::string_view local) {
    const auto known = ids_.kinds_.find(local);
    if (known != ids_.kinds_.end()) return known->second;
    const std::string& kept = *ids_.kind_names_.emplace_back(std::make_unique<const std::string>(local));
    const auto kind = static_cast<WordIds::Kind>(ids_.kinds_.size());
    ids_.kinds_.emplace(kept, kind);
    return kind;
  }

  void read_again(const Document& doc, NodeId id) {
    if (const auto old = entries_.find(id); old != entries_.end()) {
      forget(id, old->second);
      entries_.erase(old);
    }
    if (doc.find_element(id) != nullptr) read(doc, id);
  }

  void read(const Document& doc, NodeId id) {
    const xml::Element& element = *doc.find_element(id);
    const std::optional<std::string_view> id_text = element.attribute(ns::w, "id");
    const bool word = element.name.in(ns::w);
    const bool marker =
        word && (element.name.local() == "bookmarkStart" || element.name.local() == "bookmarkEnd");
    if (!id_text && !marker) return;

    Entry entry{.kind = word ? kind_of(element.name.local()) : no_kind};
    if (id_text) {
      entry.has_id = true;
      entry.revision = revision_reading(*id_text);
      entry.number = parse_integer<std::int64_t>(*id_text);
    }
    if (marker) {
      if (const auto name = element.attribute(ns::w, "name")) entry.name = name_hash(*name);
    }
    count(id, entry);
    entries_.emplace(id, entry);
  }

  void count(NodeId id, const Entry& entry) {
    tally(entry, true);
    if (entry.revision) ids_.revision_ids_->insert(*entry.revision);
    if (entry.number && entry.kind != no_kind) {
      ids_.by_number_.emplace(WordIds::Key{entry.kind, *entry.number}, id);
    }
    if (!is_marker(entry.kind)) return;
    if (entry.name) ids_.by_name_.emplace(WordIds::Key{entry.kind, *entry.name}, id);
    if (entry.number) {
      ids_.bookmark_ids_.insert(*entry.number);
    } else {
      ids_.bookmarks_without_id_.push_back(id);
    }
  }

  void forget(NodeId id, const Entry& entry) {
    tally(entry, false);
    if (entry.revision) ids_.revision_ids_->erase(*entry.revision);
    if (entry.number && entry.kind != no_kind) drop(ids_.by_number_, {entry.kind, *entry.number}, id);
    if (!is_marker(entry.kind)) return;
    if (entry.name) drop(ids_.by_name_, {entry.kind, *entry.name}, id);
    if (entry.number) {
      ids_.bookmark_ids_.erase(*entry.number);
    } else {
      std::erase(ids_.bookmarks_without_id_, id);
    }
  }

  /// Counts the id of an element among those of its name, or forgets it.
  void tally(const Entry& entry, bool counts) {
    if (entry.kind == no_kind || !entry.has_id) return;
    WordIds::Counted* counted = &ids_.counted_[entry.kind];
    if (!entry.number) {
      counted->malformed = counts ? counted->malformed + 1 : counted->malformed - 1;
    } else if (counts) {
      counted->numbers.insert(*entry.number);
    } else {
      counted->numbers.erase(*entry.number);
    }
  }

  static void drop(WordIds::Multimap& map, const WordIds::Key& key, NodeId id) {
    const auto [first, last] = map.equal_range(key);
    const auto found = std::find_if(first, last, [&](const auto& each) { return each.second == id; });
    expect(found != last, "An element is dropped from the ids under which it was filed");
    map.erase(found);
  }

  WordIds ids_;
  std::unordered_map<NodeId, Entry> entries_;
  std::size_t slots_;  ///< Of the tree when it was read.
};

void with_word_ids(const Document& doc, const std::function<void(const WordIds&)>& use) {
  xml::consult<WordIdIndex>(doc, [&](const WordIdIndex& index) { use(index.ids()); });
}

void with_word_ids(const Document& doc, const std::function<void()>& walk,
                   const std::function<void(const WordIds&)>& use) {
  xml::walk_then_consult<WordIdIndex>(doc, walk, [&](const WordIdIndex& index) { use(index.ids()); });
}

RevisionIds::RevisionIds(const Document& doc) {
  const auto read = [&] {
    auto used = std::make_shared<NumberSet>();
    for (const NodeId id : doc.descendants(doc.root())) {
      const std::optional<std::string_view> text = doc.element(id).attribute(ns::w, "id");
      if (const auto number = text ? revision_reading(*text) : std::nullopt) used->insert(*number);
    }
    used_ = std::move(used);
  };
  with_word_ids(doc, read, [&](const WordIds& ids) { used_ = ids.revision_ids(); });
}

}  // namespace tavix::text
