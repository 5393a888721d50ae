#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "xml/node.hpp"

/// Lazy walks over the arena of a `Document`, which must not gain, lose or move nodes meanwhile.
namespace tavix::xml {

/// The elements of a subtree in document order. It can be walked once.
class Descendants {
 public:
  class Iterator {
   public:
    using value_type = NodeId;
    using difference_type = std::ptrdiff_t;

    explicit Iterator(Descendants& walk) noexcept : walk_(&walk) {}

    NodeId operator*() const noexcept { return walk_->current_; }
    Iterator& operator++() {
      walk_->advance();
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const noexcept { return walk_->done_; }

   private:
    Descendants* walk_;
  };

  Descendants(const Node* nodes, NodeId start) noexcept
      : nodes_(nodes), current_(start), done_(nodes[slot_of(start)].element() == nullptr) {}

  Iterator begin() noexcept { return Iterator(*this); }
  static std::default_sentinel_t end() noexcept { return {}; }

 private:
  void advance() {
    if (const auto children = nodes_[slot_of(current_)].children(); !children.empty()) {
      if (!siblings_.empty()) pending_.push_back(siblings_);
      siblings_ = children;
    }
    do {
      if (siblings_.empty()) {
        done_ = pending_.empty();
        if (done_) return;
        siblings_ = pending_.back();
        pending_.pop_back();
      }
      current_ = siblings_.front();
      siblings_ = siblings_.subspan(1);
    } while (nodes_[slot_of(current_)].element() == nullptr);
  }

  const Node* nodes_;
  NodeId current_;
  bool done_;
  std::span<const NodeId> siblings_;              ///< Those that follow the current node.
  std::vector<std::span<const NodeId>> pending_;  ///< Those that follow its ancestors.
};

/// A node and the elements above it, innermost first. It is its own iterator.
class Ancestors {
 public:
  using value_type = NodeId;
  using difference_type = std::ptrdiff_t;

  Ancestors(const Node* nodes, std::optional<NodeId> first) noexcept : nodes_(nodes), current_(first) {}

  Ancestors begin() const noexcept { return *this; }
  static std::default_sentinel_t end() noexcept { return {}; }

  NodeId operator*() const noexcept { return *current_; }
  Ancestors& operator++() noexcept {
    current_ = nodes_[slot_of(*current_)].parent();
    return *this;
  }
  void operator++(int) noexcept { ++*this; }
  bool operator==(std::default_sentinel_t) const noexcept { return !current_; }

 private:
  const Node* nodes_;
  std::optional<NodeId> current_;
};

}  // namespace tavix::xml
