#pragma once

#include <cstddef>
#include <unordered_map>

#include "xml/document.hpp"

namespace tavix::xml {

/// What a cache of the annex keeps for each of some nodes of its tree. The entries of nodes that are gone are
/// dropped when there are twice as many entries as after the last such sweep, so that a tree whose nodes come
/// and go keeps entries for about as many nodes as are live, at a constant cost per new entry.
template <class Entry>
class NodeEntries {
 public:
  /// The entry of `id`, made on first use.
  Entry& operator()(const Document& doc, NodeId id) {
    if (entries_.size() >= 2 * kept_ + few && !entries_.contains(id)) {
      std::erase_if(entries_, [&](const auto& entry) { return doc.find(entry.first) == nullptr; });
      kept_ = entries_.size();
    }
    return entries_[id];
  }

  /// The entry of `id`, which must have been made.
  Entry& at(NodeId id) { return entries_.at(id); }

  /// Null when `id` has no entry.
  Entry* find(NodeId id) {
    const auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : &found->second;
  }

 private:
  /// Up to this many entries are kept without a sweep.
  static constexpr std::size_t few = 32;

  std::unordered_map<NodeId, Entry> entries_;
  std::size_t kept_ = 0;
};

}  // namespace tavix::xml
