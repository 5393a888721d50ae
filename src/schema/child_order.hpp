#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "schema/types.hpp"
#include "xml/document.hpp"

/// The slots of the element children of one parent, and the schema position of a new child among them. What
/// it learns of a long child list is kept with the tree, so that placing child after child under one parent
/// costs what each placement touches, not the list: the list is known to be in order, with the slot of each
/// element child and the first child of each slot, until the journal shows an edit that may have changed
/// that. The answers are exactly those of reading the list again.
namespace tavix::schema {

struct Rank {
  NodeId child;
  std::uint32_t slot;
};

/// The slot of each element child in `type`, in child order. None if the type has no content model or a
/// child has no slot in it.
std::optional<std::vector<Rank>> child_ranks(const Document& doc, NodeId parent, const Type* type);

/// Puts the children into the order of their ranks, stably, unless they are in it already.
void sort_children(Document& doc, NodeId parent, std::vector<Rank>& ranks);

/// The index among all children of `parent`, of type `type`, before the first element child of a later slot
/// than `slot`, or the child count. Puts the children into schema order first. None, having changed nothing,
/// when a child has no slot.
std::optional<std::size_t> ordered_position(Document& doc, NodeId parent, const Type& type,
                                            std::uint32_t slot);

/// `ordered_position`, then `insert(index)`, which puts one new element of `slot` at that index and changes
/// nothing else among the children of `parent`, and returns it. Afterwards the next position under `parent`
/// is found without reading its children again. `insert` must not place children by schema order itself.
std::optional<NodeId> insert_ordered(Document& doc, NodeId parent, const Type& type, std::uint32_t slot,
                                     const std::function<NodeId(std::size_t)>& insert);

/// `insert_ordered` for runs of new children, one run for each of `slots`: `insert(indexes)` puts the run of
/// `slots[i]` together at `indexes[i]`, the index that `ordered_position` gives for that slot in the list as
/// it stood (runs that share an index in the order of their slots), changes nothing else among the children
/// of `parent`, and returns the runs in the order of `slots`. None, having changed nothing, when a child has
/// no slot.
std::optional<std::vector<std::vector<NodeId>>> insert_runs_ordered(
    Document& doc, NodeId parent, const Type& type, std::span<const std::uint32_t> slots,
    const std::function<std::vector<std::vector<NodeId>>(std::span<const std::size_t>)>& insert);

/// Whether every element child of `parent` has a slot in `type`, which `ordered_position` needs.
bool all_ranked(const Document& doc, NodeId parent, const Type& type);

}  // namespace tavix::schema
