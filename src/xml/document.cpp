#include "xml/document.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <tuple>
#include <utility>
#include <variant>

#include "platform/blocks.hpp"
#include "platform/bytes.hpp"
#include "platform/containers.hpp"
#include "xml/limits.hpp"

namespace tavix::xml {
namespace {

/// Up to this many siblings, a plain scan beats keeping a hint.
constexpr std::size_t short_list = 32;

/// The index of `id`, which `ids` holds, searched in ever wider windows around `hint`.
std::size_t index_near(std::span<const NodeId> ids, NodeId id, std::size_t hint) {
  auto low = ids.begin() + static_cast<std::ptrdiff_t>(std::min(hint, ids.size()));
  auto high = low;
  for (std::ptrdiff_t reach = short_list; low != ids.begin() || high != ids.end(); reach *= 2) {
    const auto higher = high + std::min(reach, ids.end() - high);
    if (const auto found = std::find(high, higher, id); found != higher) return found - ids.begin();
    const auto lower = low - std::min(reach, low - ids.begin());
    if (const auto found = std::find(lower, low, id); found != low) return found - ids.begin();
    low = lower;
    high = higher;
  }
  internal_error("A node is listed among its siblings");
}

}  // namespace

Document& Document::operator=(Document&& other) noexcept {
  // Member by member, the arena would go before the nodes whose lists lie in it.
  if (this != &other) {
    std::destroy_at(this);
    std::construct_at(this, std::move(other));
  }
  return *this;
}

void throw_stale() { throw Error::stale("XML node or document is no longer live"); }

void check_one_document_element(std::size_t count) {
  if (count != 1) throw Error::invalid("XML requires exactly one document element");
}

Document Document::from_element(Element element) {
  Document doc;
  doc.add(std::nullopt, std::move(element));
  doc.revision_ = 0;
  return doc;
}

std::string Document::text(NodeId id) const {
  const Node& start = node(id);
  if (const Text* own = start.text()) return own->value.str();
  if (const auto* comment = std::get_if<Comment>(&start.kind())) return comment->value;
  std::string joined;
  for (const NodeId child : start.children()) {
    if (const Text* piece = at(child).text()) joined += piece->value;
  }
  return joined;
}

Descendants Document::descendants(NodeId start) const {
  check_live(start);
  return {nodes_.data(), start};
}

std::vector<NodeId> Document::element_ids() const { return to_vector(descendants(root_)); }

Position Document::position(NodeId id) const {
  const std::optional<NodeId> holder = parent(id);
  const std::span<const NodeId> siblings = content(holder);
  if (siblings.size() <= short_list) return {holder, index_near(siblings, id, 0)};

  const std::atomic_ref hint(position_hint_);
  const std::size_t index = index_near(siblings, id, hint.load(std::memory_order_relaxed));
  hint.store(index, std::memory_order_relaxed);
  return {holder, index};
}

std::size_t Document::depth(NodeId id) const {
  return std::ranges::distance(ancestors(id)) + (at(id).element() != nullptr ? 1 : 0);
}

std::size_t Document::subtree_size(NodeId start, std::size_t parent_depth) const {
  const Node& top = node(start);
  if (top.element() != nullptr) check_depth(parent_depth + 1);
  std::size_t count = 1;
  for (const NodeId child : top.children()) count += subtree_size(child, parent_depth + 1);
  return count;
}

void Document::check_growth(std::optional<NodeId> parent, Growth growth) const {
  const Bindings& outer = parent ? element(*parent).namespaces : base_namespaces();
  if (growth.depth > 0) check_depth((parent ? depth(*parent) : 0) + growth.depth);
  capacity(growth.nodes);
  check_context_size(context_size_ + growth.elements * outer.context_size() + growth.context);
}

void Document::throw_full() { throw Error::invalid("XML exceeds the one-million allocated-node limit"); }

void Document::throw_out_of_range() { throw Error::index("XML content index out of range"); }

void Document::throw_childless() { throw Error::invalid("Only elements have child content"); }

std::span<NodeId> Document::sequence_mut(std::optional<NodeId> parent) {
  check_insertion(parent, 0);
  if (records_list(parent)) {
    UndoLog::Permuted saved{parent, to_vector(content(parent))};
    undo_->make_room();
    undo_->entries.emplace_back(std::move(saved));
  }
  const std::span<NodeId> ids = content_mut(parent).ids();
  // The caller reorders them, and a reader follows each node that moves.
  for (const NodeId id : ids) touched(id);
  return ids;
}

Element& Document::element_mut(NodeId id) {
  std::ignore = element(id);
  save_kind(id);
  ++revision_;
  touched(id);
  return std::get<Element>(at(id).kind_);
}

void Document::reserve(std::size_t slots) {
  if (slots <= nodes_.size()) return;
  // The block that holds the slots has room for more, which later edits take without moving the whole array.
  nodes_.reserve(blocks::rounded(slots * sizeof(Node)) / sizeof(Node));
  // Faults on the fresh pages of a large tree would cost more than filling it does.
  prepare_to_fill(
      {reinterpret_cast<char*>(nodes_.data() + nodes_.size()), (slots - nodes_.size()) * sizeof(Node)});
}

void Document::set_root() {
  const IsElement is_element{nodes_.data()};
  check_one_document_element(std::ranges::count_if(sequence(), is_element));
  root_ = *std::ranges::find_if(sequence(), is_element);
}

}  // namespace tavix::xml
