#include "xml/records.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "platform/containers.hpp"

namespace tavix::xml {
namespace {

/// The record that holds a live node, and whether the node hangs from the document element at all.
std::pair<std::optional<NodeId>, bool> record_of(const Document& doc, NodeId id) {
  std::optional<NodeId> below;
  for (NodeId at = id;;) {
    const std::optional<NodeId> parent = doc.node(at).parent();
    if (!parent) return {below, at == doc.root()};
    below = at;
    at = *parent;
    if (at == doc.root()) return {below, true};
  }
}

}  // namespace

Records::Records(const Document& doc) : root_(doc.root()), slots_(doc.slot_count()) {
  const std::span<const NodeId> records = doc.children(root_);
  records_ = {records.begin(), records.end()};
}

bool Records::may_have_moved_records(const Document& doc, std::span<const NodeId> touched) const {
  // Adding, removing and changing records leave the document element and the older nodes apart.
  return contains(touched, root_) && std::ranges::any_of(touched, [&](NodeId id) {
           return id != root_ && slot_of(id) < slots_ && doc.find(id) != nullptr;
         });
}

std::optional<Records::Touched> Records::sort_out(const Document& doc, std::span<const NodeId> touched) {
  if (root_ != doc.root() || may_have_moved_records(doc, touched)) {
    return std::nullopt;
  }
  Touched sorted;
  for (const NodeId id : touched) {
    if (doc.find(id) == nullptr) {
      sorted.gone.push_back(id);
      records_.erase(id);
      continue;
    }
    const auto [record, in_tree] = record_of(doc, id);
    if (!in_tree) {
      sorted.gone.push_back(id);
      continue;
    }
    sorted.kept.push_back(id);
    if (!record) continue;
    sorted.records.push_back(*record);
    if (*record == id) records_.insert(id);
  }
  if (records_.size() != doc.children(root_).size()) return std::nullopt;
  std::ranges::sort(sorted.records);
  sorted.records.erase(std::ranges::unique(sorted.records).begin(), sorted.records.end());
  return sorted;
}

void sort_records(const Document& doc, std::vector<NodeId>& records) {
  if (records.size() < 2) return;
  // Only the records asked for are numbered: one pass over the others, without a place for each.
  std::unordered_map<NodeId, std::size_t> positions;
  positions.reserve(records.size());
  for (const NodeId record : records) positions.emplace(record, 0);
  const std::span<const NodeId> children = doc.children(doc.root());
  for (std::size_t index = 0; index < children.size(); ++index) {
    if (const auto found = positions.find(children[index]); found != positions.end()) found->second = index;
  }
  std::ranges::sort(records, {}, [&](NodeId record) { return positions.at(record); });
}

}  // namespace tavix::xml
