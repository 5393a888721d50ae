#include "comments/part_index.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include "comments/keys.hpp"
#include "platform/ascii.hpp"
#include "platform/containers.hpp"
#include "platform/error.hpp"
#include "platform/integers.hpp"
#include "text/word.hpp"
#include "xml/records.hpp"

namespace tavix::comments {
namespace {

/// In the order of `Kind`.
constexpr auto layouts = std::to_array<Layout>({
    {"WordprocessingCommentsPart", ns::w, "w", "comment"},
    {"WordprocessingCommentsExPart", ns::w15, "w15", "commentEx"},
    {"WordprocessingCommentsIdsPart", ns::w16cid, "w16cid", "commentId"},
    {"WordCommentsExtensiblePart", ns::w16cex, "w16cex", "commentExtensible"},
});

constexpr std::string_view key_field = "key";

/// The attributes that link the records of each kind but the comments.
std::span<const std::string_view> linking_attributes(Kind kind) noexcept {
  static constexpr std::array<std::string_view, 2> extended{"paraId", "paraIdParent"};
  static constexpr std::array<std::string_view, 2> ids{"paraId", "durableId"};
  static constexpr std::array<std::string_view, 1> extensible{"durableId"};
  switch (kind) {
    case Kind::extended: return extended;
    case Kind::ids: return ids;
    case Kind::extensible: return extensible;
    case Kind::comments: break;
  }
  return {};
}

/// The pool that an attribute adds to, if any.
std::optional<Pool> pool_of(const xml::Name& name) noexcept {
  const std::string_view local = name.local();
  if (local == "paraId" || local == "paraIdParent") {
    if (name.in(ns::w14) || name.in(ns::w15) || name.in(ns::w16cid)) return Pool::paragraph;
  } else if (local == "durableId") {
    if (name.in(ns::w16cid) || name.in(ns::w16cex)) return Pool::durable;
  }
  return std::nullopt;
}

/// What one record was filed under.
struct Filed {
  std::vector<std::pair<std::string_view, std::string>> values;  ///< Field and lowered value.
  bool is_comment = false;
  std::optional<std::int64_t> id;

  bool operator==(const Filed&) const = default;
};

/// What one element adds to the pools. None for a value that is no integer.
using Contributions = std::vector<std::pair<Pool, std::optional<std::int64_t>>>;

/// The records of one field by their lowered values.
using Holders = StringMap<std::vector<NodeId>>;

struct Values {
  std::map<std::string_view, Holders, std::less<>> records;  ///< By field: a part links through a few.
  std::map<std::string_view, std::size_t>
      duplicated;  ///< Of each field, the values that several records have.
};

struct Pools {
  std::array<NumberSet, 2> ids;
  std::array<std::size_t, 2> malformed{};

  bool operator==(const Pools&) const = default;
};

}  // namespace

const Layout& layout_of(Kind kind) noexcept { return layouts[static_cast<std::size_t>(kind)]; }

struct PartIndex::State {
  State(const Document& doc, Kind of) : kind(of), records(doc), slots(doc.slot_count()) { read_all(doc); }

  Kind kind;
  xml::Records records;
  std::size_t slots;  ///< Of the tree when it was read, which reading walks through.

  std::unordered_map<NodeId, Filed> filed;
  Values values;
  std::map<std::int64_t, std::vector<NodeId>> by_id;
  std::vector<NodeId> without_id;
  NumberSet comment_ids;
  std::unordered_map<NodeId, Contributions> contributions;
  Pools pools;

  std::optional<Filed> filing_of(const Document& doc, NodeId record) const {
    const xml::Element* element = doc.find_element(record);
    if (element == nullptr) return std::nullopt;
    Filed filing;
    const auto add = [&](std::string_view field, std::string_view value) {
      if (!value.empty()) filing.values.emplace_back(field, ascii::lowered(value));
    };
    if (kind == Kind::comments) {
      if (!element->name.in(ns::w) || element->name.local() != "comment") return std::nullopt;
      filing.is_comment = true;
      filing.id = text::word_id(doc, record);
      add(key_field, key_of(doc, record));
    } else {
      for (const std::string_view local : linking_attributes(kind)) {
        add(local, doc.attribute(record, layout_of(kind).uri, local).value_or(""));
      }
    }
    return filing;
  }

  void file(NodeId record, Filed filing) {
    for (const auto& [field, value] : filing.values) {
      std::vector<NodeId>& holders = values.records[field][value];
      holders.push_back(record);
      if (holders.size() == 2) ++values.duplicated[field];
    }
    if (filing.is_comment) {
      if (filing.id) {
        by_id[*filing.id].push_back(record);
        comment_ids.insert(*filing.id);
      } else {
        without_id.push_back(record);
      }
    }
    filed.emplace(record, std::move(filing));
  }

  void unfile(NodeId record) {
    const auto found = filed.find(record);
    if (found == filed.end()) return;
    const Filed& filing = found->second;
    for (const auto& [field, value] : filing.values) {
      const auto column = values.records.find(field);
      expect(column != values.records.end(), "A record is unfiled from a field that is filed");
      Holders& of_field = column->second;
      const auto holders = of_field.find(value);
      expect(holders != of_field.end(), "A record is unfiled from the value under which it was filed");
      if (holders->second.size() == 2) --values.duplicated[field];
      std::erase(holders->second, record);
      if (holders->second.empty()) of_field.erase(holders);
    }
    if (filing.is_comment) {
      if (filing.id) {
        const auto holders = by_id.find(*filing.id);
        expect(holders != by_id.end(), "A comment is unfiled from the id under which it was filed");
        std::erase(holders->second, record);
        if (holders->second.empty()) by_id.erase(holders);
        comment_ids.erase(*filing.id);
      } else {
        std::erase(without_id, record);
      }
    }
    filed.erase(found);
  }

  void refile(const Document& doc, NodeId record) {
    unfile(record);
    if (std::optional<Filed> filing = filing_of(doc, record)) file(record, *std::move(filing));
  }

  void add_contributions(const Document& doc, NodeId id) {
    Contributions added;
    for (const xml::Attribute& attribute : doc.element(id).attributes) {
      const std::optional<Pool> pool = pool_of(attribute.name);
      if (!pool) continue;
      const std::optional<std::int64_t> value = parse_integer<std::int64_t>(attribute.value, 16);
      const auto index = static_cast<std::size_t>(*pool);
      if (value) {
        pools.ids[index].insert(*value);
      } else {
        ++pools.malformed[index];
      }
      added.emplace_back(*pool, value);
    }
    if (!added.empty()) contributions.emplace(id, std::move(added));
  }

  void remove_contributions(NodeId id) {
    const auto found = contributions.find(id);
    if (found == contributions.end()) return;
    for (const auto& [pool, value] : found->second) {
      const auto index = static_cast<std::size_t>(pool);
      if (value) {
        pools.ids[index].erase(*value);
      } else {
        --pools.malformed[index];
      }
    }
    contributions.erase(found);
  }

  /// Fields whose values all went are kept, empty, as are counts of duplicates that fell to zero.
  bool operator==(const State& other) const {
    const auto same_records = [](const Values& a, const Values& b) {
      return std::ranges::all_of(a.records, [&](const auto& field) {
        const Holders* found = find_value(b.records, field.first);
        return found == nullptr ? field.second.empty() : xml::same_filing(field.second, *found);
      });
    };
    const auto same_duplicates = [](const Values& a, const Values& b) {
      return std::ranges::all_of(a.duplicated, [&](const auto& field) {
        const std::size_t* found = find_value(b.duplicated, field.first);
        return (found == nullptr ? 0 : *found) == field.second;
      });
    };
    std::vector<NodeId> these = without_id;
    std::vector<NodeId> those = other.without_id;
    std::ranges::sort(these);
    std::ranges::sort(those);
    return kind == other.kind && filed == other.filed && same_records(values, other.values) &&
           same_records(other.values, values) && same_duplicates(values, other.values) &&
           same_duplicates(other.values, values) && xml::same_filing(by_id, other.by_id) && these == those &&
           comment_ids == other.comment_ids && contributions == other.contributions && pools == other.pools;
  }

  void read_all(const Document& doc) {
    for (const NodeId id : doc.descendants(doc.root())) add_contributions(doc, id);
    for (const NodeId record : doc.children(doc.root())) refile(doc, record);
  }
};

PartIndex::PartIndex(const Document& doc, Kind kind) : state_(std::make_unique<State>(doc, kind)) {}
PartIndex::~PartIndex() = default;

bool PartIndex::catch_up(const Document& doc, std::span<const NodeId> touched) {
  State& state = *state_;
  return state.records.catch_up(
      doc, touched,
      [&](NodeId gone) {
        state.remove_contributions(gone);
        state.unfile(gone);
      },
      [&](NodeId kept) {
        state.remove_contributions(kept);
        if (doc.find_element(kept) != nullptr) state.add_contributions(doc, kept);
      },
      [&](NodeId record) { state.refile(doc, record); });
}

std::size_t PartIndex::size() const noexcept { return state_->slots; }

bool PartIndex::serves(Kind kind) const noexcept { return state_->kind == kind; }

bool PartIndex::operator==(const PartIndex& other) const { return *state_ == *other.state_; }

std::span<const NodeId> PartIndex::records(std::string_view field, std::string_view value) const {
  if (value.empty()) return {};
  const Holders* of_field = find_value(state_->values.records, field);
  if (of_field == nullptr) return {};
  const std::vector<NodeId>* found = find_value(*of_field, ascii::lowered(value));
  return found == nullptr ? std::span<const NodeId>() : *found;
}

bool PartIndex::has_duplicates(std::string_view field) const {
  const std::size_t* count = find_value(state_->values.duplicated, field);
  return count != nullptr && *count > 0;
}

std::vector<NodeId> PartIndex::comments_with_id(std::int64_t id) const {
  const std::vector<NodeId>* found = find_value(state_->by_id, id);
  return found == nullptr ? std::vector<NodeId>() : *found;
}

std::vector<NodeId> PartIndex::comments_without_id() const { return state_->without_id; }

const NumberSet& PartIndex::comment_ids() const { return state_->comment_ids; }

const NumberSet& PartIndex::pool(Pool pool) const {
  return state_->pools.ids[static_cast<std::size_t>(pool)];
}

std::size_t PartIndex::malformed(Pool pool) const {
  return state_->pools.malformed[static_cast<std::size_t>(pool)];
}

}  // namespace tavix::comments
