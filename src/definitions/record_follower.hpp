#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "xml/follower.hpp"

/// How a cache of the records of a part keeps in step with the edits of its tree. A record is a child of the
/// document element, and what a cache keeps of it depends on its own subtree alone.
///
/// It follows the journal as `xml::Follower` does, and tells the cache which records the noted nodes lie in.
/// It has the cache read the whole tree again where the journal cannot tell that: when the document element
/// is another, or when a node moved between the document element and a record, for the journal names the node
/// and its parents but nothing that it holds; and where that costs less than catching up would.
namespace tavix::definitions {

class RecordFollower {
 public:
  /// Brings the cache up to date: nothing when the tree has not changed; `read_all()`, as on first use, where
  /// the journal does not tell enough; else `forget(id)` for each node noted that is dead or out of the tree,
  /// `note(id)` for each other, then `refile(record)` once for each record that holds a node noted.
  template <class ReadAll, class Forget, class Note, class Refile>
  void catch_up(const Document& doc, ReadAll&& read_all, Forget&& forget, Note&& note, Refile&& refile) {
    const auto read_tree = [&] {
      take_records(doc);
      read_all();
    };
    follower_.catch_up(doc, read_tree, [&](std::span<const NodeId> touched) {
      const std::optional<Touched> sorted = sort_out(doc, touched);
      if (!sorted) return read_tree();
      for (const NodeId id : sorted->gone) forget(id);
      for (const NodeId id : sorted->kept) note(id);
      for (const NodeId record : sorted->records) refile(record);
    });
    slots_ = doc.slot_count();
  }

 private:
  /// The nodes noted, by what they are now.
  struct Touched {
    std::vector<NodeId> gone;     ///< Dead, or out of the tree.
    std::vector<NodeId> kept;     ///< The others.
    std::vector<NodeId> records;  ///< Those that hold a node of `kept`, once each.
  };

  void take_records(const Document& doc);
  /// None when only reading the tree again tells which records changed.
  std::optional<Touched> sort_out(const Document& doc, std::span<const NodeId> touched);
  bool may_have_moved_records(const Document& doc, std::span<const NodeId> touched) const;

  xml::Follower follower_;
  NodeId root_{};
  std::size_t slots_ = 0;  ///< Of the tree when last brought up to date: every later node has a larger id.
  std::unordered_set<NodeId> records_;
};

/// Puts records into the order of the document.
void sort_records(const Document& doc, std::vector<NodeId>& records);

}  // namespace tavix::definitions
