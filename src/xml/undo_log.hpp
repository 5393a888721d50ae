#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>
#include <variant>
#include <vector>

#include "platform/blocks.hpp"
#include "platform/containers.hpp"
#include "xml/bindings.hpp"
#include "xml/node.hpp"
#include "xml/node_id.hpp"

namespace tavix::xml {

/// What a tree's edits replaced since its checkpoint, newest last, so that undoing each entry in reverse
/// order puts the tree back as it was. An entry costs what its change did: a node's old state on its first
/// change, and for a child list the inverse of the operation rather than a copy of the list. Only nodes
/// that were there at the checkpoint have entries; the ones added since are simply dropped.
struct UndoLog {
  /// A node's kind before its first change: its name, attributes, bindings or text.
  struct Kind {
    NodeId id;
    NodeKind old;
  };
  /// An element's bindings before descendants inherited a declaration.
  struct Scope {
    NodeId id;
    Bindings old;
  };
  /// A node's parent, or the mark of the top level or of a vacant slot, before it moved.
  struct Parent {
    NodeId id;
    NodeId old;
  };
  /// A node that was dropped, whole, with its child list.
  struct Dropped {
    NodeId id;
    Node old;
  };
  /// `count` children of `parent`, or of the top level, from `index` on.
  struct Stretch {
    std::optional<NodeId> parent;
    std::uint32_t index;
    std::uint32_t count;
  };
  /// Children that went in there.
  struct Inserted : Stretch {};
  /// The last children of the list, which moved there before the rest of it.
  struct Rotated : Stretch {};
  /// A child that was taken out of `index`.
  struct Erased {
    std::optional<NodeId> parent;
    std::uint32_t index;
    NodeId id;
  };
  /// A child list before a caller was handed it to permute.
  struct Permuted {
    std::optional<NodeId> parent;
    std::vector<NodeId> old;
  };

  using Entry = std::variant<Kind, Scope, Parent, Dropped, Inserted, Erased, Rotated, Permuted>;

  /// Makes room for one more entry, so that adding it cannot fail once the change it undoes has begun.
  void make_room() {
    if (entries.size() == entries.capacity()) {
      entries.reserve(entries.capacity() == 0 ? first_entries : 2 * entries.capacity());
    }
  }

  /// The nodes that have a `Kind` entry. An edit changes few, so they are listed in place, with nothing to
  /// allocate, and hashed only once there are many.
  class Changed {
   public:
    bool contains(NodeId id) const {
      return many_.empty() ? tavix::contains(std::span(few_).first(count_), id) : many_.contains(id);
    }
    void insert(NodeId id) {
      if (many_.empty() && count_ < listed) {
        few_[count_++] = id;
        return;
      }
      if (many_.empty()) many_.insert(few_.begin(), few_.end());
      many_.insert(id);
    }
    void clear() noexcept {
      count_ = 0;
      if (!many_.empty()) many_.clear();
    }

   private:
    static constexpr std::size_t listed = 32;
    std::array<NodeId, listed> few_{};
    std::size_t count_ = 0;
    std::unordered_set<NodeId> many_;
  };

  /// Room for the entries of a small edit, which the shared heap gives as cheaply as any small request.
  static constexpr std::size_t first_entries = 12;

  bool recording = false;
  std::size_t slots = 0;  ///< The slot count at the checkpoint: ids from here on are new.
  /// From blocks once it outgrows a small edit: a request that large from the shared heap would make it
  /// consolidate what other code freed.
  using Entries = std::vector<Entry, blocks::Allocator<Entry>>;
  Entries entries;
  Changed changed_kinds;
};

static_assert(UndoLog::first_entries * sizeof(UndoLog::Entry) < blocks::consolidating_request);

}  // namespace tavix::xml
