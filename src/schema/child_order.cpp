#include "schema/child_order.hpp"

#include <algorithm>
#include <mutex>
#include <ranges>
#include <utility>

#include "platform/containers.hpp"
#include "schema/names.hpp"
#include "xml/node_entries.hpp"

namespace tavix::schema {
namespace {

/// Up to this many children, reading the list costs less than keeping what it held.
constexpr std::size_t short_list = 32;

/// A list this many journal entries behind is read again rather than each entry.
constexpr std::size_t catch_up_slack = 64;

std::optional<std::uint32_t> slot_of(const Type& type, const xml::Element& element) {
  const std::size_t* slot = find_value(type.slots, expanded(element.name));
  return slot == nullptr ? std::nullopt : std::optional(static_cast<std::uint32_t>(*slot));
}

/// The ranks of a list in order: the index before which a new child of `slot` goes.
std::size_t position_in(const Document& doc, NodeId parent, const std::vector<Rank>& ranks,
                        std::uint32_t slot) {
  const auto later = std::ranges::upper_bound(ranks, slot, {}, &Rank::slot);
  return later == ranks.end() ? doc.children(parent).size() : doc.position(later->child).index;
}

/// New children of one slot that were inserted together before `index`, an index in the list as it stood.
struct Run {
  std::uint32_t slot;
  std::size_t index;
  std::span<const NodeId> children;
};

/// What one long child list held when it was last read or placed into, in schema order.
class KnownOrder {
 public:
  /// Whether it still holds for `parent`, whose type is now `type`, having caught up with the edits since.
  bool current(const Document& doc, NodeId parent, const Type& type) {
    if (type_ != &type) return false;
    if (revision_ == doc.revision()) return true;
    return catch_up(doc, parent, false);
  }

  /// Puts the children into order and learns them. False, having changed nothing, when one has no slot.
  bool learn(Document& doc, NodeId parent, const Type& type) {
    type_ = nullptr;
    std::optional<std::vector<Rank>> ranks = child_ranks(doc, parent, &type);
    if (!ranks) return false;
    sort_children(doc, parent, *ranks);
    slots_.clear();
    firsts_.clear();
    slots_.reserve(ranks->size());
    for (const Rank& rank : *ranks) {
      slots_.push_back(rank);
      if (firsts_.empty() || firsts_.back().slot != rank.slot) firsts_.push_back(rank);
    }
    std::ranges::sort(slots_, {}, &Rank::child);
    type_ = &type;
    settle(doc, parent);
    return true;
  }

  std::size_t position(const Document& doc, NodeId parent, std::uint32_t slot) const {
    return position_in(doc, parent, firsts_, slot);
  }

  /// Learns runs of children that were inserted where `position` said for their slots, the only change to
  /// the list since it was current.
  void inserted(const Document& doc, NodeId parent, std::span<Run> runs) {
    if (!stand_as_inserted(doc.children(parent), runs)) {
      type_ = nullptr;
      return;
    }
    for (const Run& run : runs) {
      std::optional<NodeId> first;
      for (const NodeId child : run.children) {
        if (doc.find_element(child) == nullptr) continue;
        // New nodes have the largest ids, so that this is mostly an append.
        slots_.insert(std::ranges::upper_bound(slots_, child, {}, &Rank::child), {child, run.slot});
        if (!first) first = child;
      }
      const auto later = std::ranges::lower_bound(firsts_, run.slot, {}, &Rank::slot);
      if (first && (later == firsts_.end() || later->slot != run.slot)) {
        firsts_.insert(later, {*first, run.slot});
      }
    }
    if (!catch_up(doc, parent, true)) type_ = nullptr;
  }

 private:
  /// Whether `children` are the list as it was with `runs` inserted, and nothing else changed.
  bool stand_as_inserted(std::span<const NodeId> children, std::span<Run> runs) const {
    std::ranges::stable_sort(runs, [](const Run& a, const Run& b) {
      return a.index != b.index ? a.index < b.index : a.slot < b.slot;
    });
    std::size_t added = 0;
    for (const Run& run : runs) {
      const std::size_t at = run.index + added;
      if (at + run.children.size() > children.size() ||
          !std::ranges::equal(children.subspan(at, run.children.size()), run.children)) {
        return false;
      }
      added += run.children.size();
    }
    return children.size() == count_ + added;
  }

  /// Looks at each node that the journal noted since: the list still holds unless it changed, or a child
  /// now has another slot. With `excused`, the list changed as this index knows.
  bool catch_up(const Document& doc, NodeId parent, bool excused) {
    const std::optional<std::span<const NodeId>> touched = doc.journal().since(cursor_);
    if (!touched || touched->size() > slots_.size() + catch_up_slack) return false;
    for (const NodeId id : *touched) {
      if (id == parent) {
        if (excused) continue;
        return false;
      }
      // A node that is gone was taken from a parent, which the journal names too.
      const xml::Node* node = doc.find(id);
      if (node == nullptr || node->parent() != parent || node->element() == nullptr) continue;
      const auto known = std::ranges::lower_bound(slots_, id, {}, &Rank::child);
      if (known == slots_.end() || known->child != id || slot_of(*type_, *node->element()) != known->slot) {
        return false;
      }
    }
    settle(doc, parent);
    return true;
  }

  void settle(const Document& doc, NodeId parent) {
    cursor_ = doc.journal().follow();
    revision_ = doc.revision();
    count_ = doc.children(parent).size();
  }

  const Type* type_ = nullptr;  ///< Null when nothing is known.
  std::uint64_t revision_ = 0;
  xml::Journal::Cursor cursor_;
  std::size_t count_ = 0;     ///< Of all children.
  std::vector<Rank> slots_;   ///< Of each element child, by id.
  std::vector<Rank> firsts_;  ///< The first child of each slot that has one, by slot.
};

/// The long child lists of one tree that were placed into.
struct TreeOrders {
  std::mutex mutex;
  xml::NodeEntries<KnownOrder> parents;
};

bool is_long(const Document& doc, NodeId parent) { return doc.children(parent).size() > short_list; }

struct Found {
  std::size_t index;
  bool known;  ///< Whether the index of the tree knows the list as it stands.
};

std::optional<Found> find_position(Document& doc, NodeId parent, const Type& type, std::uint32_t slot) {
  if (!is_long(doc, parent)) {
    std::optional<std::vector<Rank>> ranks = child_ranks(doc, parent, &type);
    if (!ranks) return std::nullopt;
    sort_children(doc, parent, *ranks);
    return Found{position_in(doc, parent, *ranks, slot), false};
  }
  auto& orders = doc.annex().get<TreeOrders>();
  const std::lock_guard lock(orders.mutex);
  KnownOrder& known = orders.parents(doc, parent);
  if (!known.current(doc, parent, type) && !known.learn(doc, parent, type)) return std::nullopt;
  return Found{known.position(doc, parent, slot), true};
}

}  // namespace

std::optional<std::vector<Rank>> child_ranks(const Document& doc, NodeId parent, const Type* type) {
  if (type == nullptr || !type->particle) return std::nullopt;
  const std::span<const NodeId> children = doc.children(parent);
  std::vector<Rank> ranks;
  ranks.reserve(children.size());
  auto entry = type->slots.end();  // Long lists repeat one name, which is then looked up once.
  for (const NodeId child : children) {
    const xml::Element* element = doc.find_element(child);
    if (element == nullptr) continue;
    const Name name = expanded(element->name);
    if (entry == type->slots.end() || entry->first != name) entry = type->slots.find(name);
    if (entry == type->slots.end()) return std::nullopt;
    ranks.push_back({child, static_cast<std::uint32_t>(entry->second)});
  }
  return ranks;
}

void sort_children(Document& doc, NodeId parent, std::vector<Rank>& ranks) {
  if (std::ranges::is_sorted(ranks, {}, &Rank::slot)) return;
  std::ranges::stable_sort(ranks, {}, &Rank::slot);
  auto next = ranks.begin();
  for (NodeId& child : doc.sequence_mut(parent)) {
    if (doc.find_element(child) != nullptr) child = (next++)->child;
  }
}

std::optional<std::size_t> ordered_position(Document& doc, NodeId parent, const Type& type,
                                            std::uint32_t slot) {
  const std::optional<Found> found = find_position(doc, parent, type, slot);
  return found ? std::optional(found->index) : std::nullopt;
}

std::optional<NodeId> insert_ordered(Document& doc, NodeId parent, const Type& type, std::uint32_t slot,
                                     const std::function<NodeId(std::size_t)>& insert) {
  const std::optional<Found> found = find_position(doc, parent, type, slot);
  if (!found) return std::nullopt;
  const NodeId child = insert(found->index);
  if (found->known) {
    Run run{slot, found->index, {&child, 1}};
    auto& orders = doc.annex().get<TreeOrders>();
    const std::lock_guard lock(orders.mutex);
    orders.parents.at(parent).inserted(doc, parent, {&run, 1});
  }
  return child;
}

std::optional<std::vector<std::vector<NodeId>>> insert_runs_ordered(
    Document& doc, NodeId parent, const Type& type, std::span<const std::uint32_t> slots,
    const std::function<std::vector<std::vector<NodeId>>(std::span<const std::size_t>)>& insert) {
  std::vector<std::size_t> indexes;
  bool known = true;
  for (const std::uint32_t slot : slots) {
    const std::optional<Found> found = find_position(doc, parent, type, slot);
    if (!found) return std::nullopt;
    indexes.push_back(found->index);
    known = known && found->known;
  }
  std::vector<std::vector<NodeId>> inserted = insert(indexes);
  if (known) {
    std::vector<Run> runs;
    runs.reserve(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) runs.push_back({slots[i], indexes[i], inserted[i]});
    auto& orders = doc.annex().get<TreeOrders>();
    const std::lock_guard lock(orders.mutex);
    orders.parents.at(parent).inserted(doc, parent, runs);
  }
  return inserted;
}

bool all_ranked(const Document& doc, NodeId parent, const Type& type) {
  if (is_long(doc, parent)) {
    auto& orders = doc.annex().get<TreeOrders>();
    const std::lock_guard lock(orders.mutex);
    if (KnownOrder* known = orders.parents.find(parent);
        known != nullptr && known->current(doc, parent, type)) {
      return true;
    }
  }
  return child_ranks(doc, parent, &type).has_value();
}

}  // namespace tavix::schema
