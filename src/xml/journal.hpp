#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "xml/node_id.hpp"

namespace tavix::xml {

/// The nodes that the edits of one tree have touched, so that what a reader learnt of the tree can be brought
/// up to date by looking at those nodes alone. It records nothing until a reader follows it.
///
/// An edit notes a node that it adds or drops, whose name, attributes or text it changes, or whose children
/// it adds, removes or reorders. A node that moves to another place is noted, and so are both of its parents,
/// and so is each child of a list that is reordered; what a node that moves holds is not, though its
/// ancestors have changed.
///
/// The edits write under the tree's exclusive lock; readers read under its shared lock, so no edit runs while
/// they read. It keeps about as many entries as the tree has slots, forgetting the older half when it is
/// full: a reader that is further behind must read the tree again, which costs no more than the edits it
/// missed.
class Journal {
 public:
  /// How many entries were ever noted when a reader caught up.
  using Cursor = std::uint64_t;

  Journal() = default;
  Journal(Journal&& other) noexcept;
  Journal& operator=(Journal&& other) noexcept;
  ~Journal() = default;

  /// Records from now on, and returns the present.
  Cursor follow() const noexcept {
    following_.store(true, std::memory_order_relaxed);
    return now();
  }

  Cursor now() const noexcept { return forgotten_ + touched_.size(); }

  /// What was noted since `cursor`, which `follow` or `now` gave, in order and possibly repeated. None when
  /// some of it is forgotten.
  std::optional<std::span<const NodeId>> since(Cursor cursor) const noexcept {
    if (cursor < forgotten_ || cursor > now()) return std::nullopt;
    return std::span(touched_).subspan(cursor - forgotten_);
  }

  /// For the edits of a tree of `slots` slots.
  void note(NodeId id, std::size_t slots) noexcept {
    if (following_.load(std::memory_order_relaxed)) record(id, slots);
  }

 private:
  void record(NodeId id, std::size_t slots) noexcept;
  void forget(std::size_t count) noexcept;

  mutable std::atomic<bool> following_ = false;
  std::vector<NodeId> touched_;
  std::uint64_t forgotten_ = 0;  ///< The entries noted before `touched_[0]`.
};

}  // namespace tavix::xml
