#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/error.hpp"
#include "xml/node_id.hpp"

namespace tavix::xml {

/// Values kept for some of the nodes of a tree and found by node id, at the cost of four bytes for each node
/// of the tree rather than an allocation for each value.
template <class Value>
class NodeTable {
 public:
  /// Forgets every value, and makes room for the ids of a tree of `slots` slots.
  void clear(std::size_t slots) {
    values_.clear();
    free_.clear();
    where_.assign(slots, 0);
  }

  /// The slots that it has room for: those of the tree when cleared, or more.
  std::size_t slots() const noexcept { return where_.size(); }

  Value* find(NodeId id) {
    const std::size_t slot = slot_of(id);
    return slot < where_.size() && where_[slot] != 0 ? &values_[where_[slot] - 1] : nullptr;
  }
  const Value* find(NodeId id) const { return const_cast<NodeTable*>(this)->find(id); }

  /// `visit(id, value)` for each node that has a value, in the order of the ids.
  template <class Visit>
  void for_each(Visit&& visit) const {
    for (std::size_t slot = 0; slot < where_.size(); ++slot) {
      if (where_[slot] != 0) visit(static_cast<NodeId>(slot), values_[where_[slot] - 1]);
    }
  }

  /// Requires `id` to have no value.
  void insert(NodeId id, Value value) {
    expect(find(id) == nullptr, "Only a node without a value is given one in a table");
    std::uint32_t place = 0;
    if (free_.empty()) {
      place = static_cast<std::uint32_t>(values_.size());
      values_.push_back(std::move(value));
    } else {
      place = free_.back();
      free_.pop_back();
      values_[place] = std::move(value);
    }
    const std::size_t slot = slot_of(id);
    if (slot >= where_.size()) where_.resize(std::max(slot + 1, 2 * where_.size()), 0);
    where_[slot] = place + 1;
  }

  /// Requires `id` to have a value.
  void erase(NodeId id) {
    const std::size_t slot = slot_of(id);
    expect(slot < where_.size() && where_[slot] != 0, "Only a node with a value is erased from a table");
    free_.push_back(where_[slot] - 1);
    where_[slot] = 0;
  }

 private:
  std::vector<Value> values_;
  std::vector<std::uint32_t> free_;  ///< Places in `values_` to use again.
  std::vector<std::uint32_t>
      where_;  ///< One more than the place of each node's value, by node id; 0 for none.
};

}  // namespace tavix::xml
