#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "xml/document.hpp"

/// How a cache of the records of a part tells which records the nodes that the journal noted lie in. A record
/// is a child of the document element, and what a cache keeps of it depends on its own subtree alone.
///
/// It has the cache read the whole tree again where the journal cannot tell that: when the document element
/// is another, or when a node moved between the document element and a record, for the journal names the node
/// and its parents but nothing that it holds; and where that costs less than catching up would.
namespace tavix::xml {

class Records {
 public:
  /// The records as a fresh reading of `doc` finds them.
  explicit Records(const Document& doc);

  /// Sorts out the nodes noted since: `forget(id)` for each that is dead or out of the tree, `note(id)` for
  /// each other, then `refile(record)` once for each record that holds a node noted. False, having called
  /// nothing, where only reading the tree again tells what changed.
  template <class Forget, class Note, class Refile>
  bool catch_up(const Document& doc, std::span<const NodeId> touched, Forget&& forget, Note&& note,
                Refile&& refile) {
    const std::optional<Touched> sorted = sort_out(doc, touched);
    if (!sorted) return false;
    for (const NodeId id : sorted->gone) forget(id);
    for (const NodeId id : sorted->kept) note(id);
    for (const NodeId record : sorted->records) refile(record);
    slots_ = doc.slot_count();
    return true;
  }

 private:
  /// The nodes noted, by what they are now.
  struct Touched {
    std::vector<NodeId> gone;     ///< Dead, or out of the tree.
    std::vector<NodeId> kept;     ///< The others.
    std::vector<NodeId> records;  ///< Those that hold a node of `kept`, once each.
  };

  /// None when only reading the tree again tells which records changed.
  std::optional<Touched> sort_out(const Document& doc, std::span<const NodeId> touched);
  bool may_have_moved_records(const Document& doc, std::span<const NodeId> touched) const;

  NodeId root_{};
  std::size_t slots_ = 0;  ///< Of the tree when last brought up to date: every later node has a larger id.
  std::unordered_set<NodeId> records_;
};

/// Puts records into the order of the document.
void sort_records(const Document& doc, std::vector<NodeId>& records);

}  // namespace tavix::xml
