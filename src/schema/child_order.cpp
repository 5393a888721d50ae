#include "schema/child_order.hpp"

#include <algorithm>
#include <ranges>
#include <utility>

#include "platform/containers.hpp"
#include "schema/names.hpp"
#include "xml/cache.hpp"

namespace tavix::schema {
namespace {

/// Up to this many children, reading the list costs less than keeping what it held.
constexpr std::size_t short_list = 32;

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
  /// Of children that stand in schema order, each with a slot in `type`.
  KnownOrder(const Document& doc, NodeId parent, const Type* type)
      : KnownOrder(doc, parent, type, known_ranks(doc, parent, type)) {}

  /// The same, with the ranks of the children in child order.
  KnownOrder(const Document& doc, NodeId parent, const Type* type, std::span<const Rank> ranks)
      : parent_(parent),
        type_(type),
        count_(doc.children(parent).size()),
        slots_(ranks.begin(), ranks.end()) {
    for (const Rank& rank : ranks) {
      if (firsts_.empty() || firsts_.back().slot != rank.slot) firsts_.push_back(rank);
    }
    std::ranges::sort(slots_, {}, &Rank::child);
  }

  bool catch_up(const Document& doc, std::span<const NodeId> touched) {
    return catch_up(doc, touched, false);
  }
  std::size_t size() const noexcept { return slots_.size(); }
  bool serves(NodeId /*parent*/, const Type* type) const noexcept { return type_ == type; }

  bool operator==(const KnownOrder& other) const {
    const auto same = [](std::span<const Rank> a, std::span<const Rank> b) {
      return std::ranges::equal(
          a, b, [](const Rank& x, const Rank& y) { return x.child == y.child && x.slot == y.slot; });
    };
    return type_ == other.type_ && count_ == other.count_ && same(slots_, other.slots_) &&
           same(firsts_, other.firsts_);
  }

  std::size_t position(const Document& doc, std::uint32_t slot) const {
    return position_in(doc, parent_, firsts_, slot);
  }

  /// Learns runs of children that were inserted where `position` said for their slots, the only change to
  /// the list since it was current, and then the nodes that the journal noted since. False where it must be
  /// read again.
  bool inserted(const Document& doc, std::span<Run> runs, std::span<const NodeId> touched) {
    if (!stand_as_inserted(doc.children(parent_), runs)) return false;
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
    return catch_up(doc, touched, true);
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

  static std::vector<Rank> known_ranks(const Document& doc, NodeId parent, const Type* type) {
    std::optional<std::vector<Rank>> ranks = child_ranks(doc, parent, type);
    expect(ranks.has_value(), "A child list whose order is kept has a slot for each child");
    return *std::move(ranks);
  }

  /// Looks at each node that the journal noted since: the list still holds unless it changed, or a child
  /// now has another slot. With `excused`, the list changed as this index knows.
  bool catch_up(const Document& doc, std::span<const NodeId> touched, bool excused) {
    for (const NodeId id : touched) {
      if (id == parent_) {
        if (excused) continue;
        return false;
      }
      // A node that is gone was taken from a parent, which the journal names too.
      const xml::Node* node = doc.find(id);
      if (node == nullptr || node->parent() != parent_ || node->element() == nullptr) continue;
      const auto known = std::ranges::lower_bound(slots_, id, {}, &Rank::child);
      if (known == slots_.end() || known->child != id || slot_of(*type_, *node->element()) != known->slot) {
        return false;
      }
    }
    count_ = doc.children(parent_).size();
    return true;
  }

  NodeId parent_;
  const Type* type_;
  std::size_t count_;         ///< Of all children.
  std::vector<Rank> slots_;   ///< Of each element child, by id.
  std::vector<Rank> firsts_;  ///< The first child of each slot that has one, by slot.
};

/// The long child lists of one tree that were placed into.
using TreeOrders = xml::Caches<NodeId, KnownOrder>;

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
  const auto cache = doc.annex().get<TreeOrders>()(doc, parent);
  if (const auto known = cache->kept(doc, parent, &type)) return Found{known->position(doc, slot), true};
  std::optional<std::vector<Rank>> ranks = child_ranks(doc, parent, &type);
  if (!ranks) return std::nullopt;
  sort_children(doc, parent, *ranks);
  // The list in schema order is read afresh, unless it was placed into before.
  if (const auto known = cache->get_after_first(doc, parent, &type)) {
    return Found{known->position(doc, slot), true};
  }
  return Found{position_in(doc, parent, *ranks, slot), false};
}

/// Has the kept order of `parent` learn of runs inserted where `find_position` said.
void learn_runs(const Document& doc, NodeId parent, std::span<Run> runs) {
  doc.annex()
      .get<TreeOrders>()(doc, parent)
      ->update(doc, [&](KnownOrder& known, std::span<const NodeId> touched) {
        return known.inserted(doc, runs, touched);
      });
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
    learn_runs(doc, parent, {&run, 1});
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
    learn_runs(doc, parent, runs);
  }
  return inserted;
}

bool all_ranked(const Document& doc, NodeId parent, const Type& type) {
  if (is_long(doc, parent)) {
    if (const auto cache = doc.annex().get<TreeOrders>().find(parent);
        cache && cache->kept(doc, parent, &type)) {
      return true;
    }
  }
  return child_ranks(doc, parent, &type).has_value();
}

}  // namespace tavix::schema
