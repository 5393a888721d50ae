#include "schema/order.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <optional>
#include <ranges>
#include <string>
#include <vector>

#include "platform/containers.hpp"
#include "schema/child_order.hpp"
#include "schema/typing.hpp"

namespace tavix::schema {
namespace {

/// Whether the children have an order, which they are in afterwards.
bool try_sorting(Document& doc, NodeId parent, const Type* type) {
  auto ranks = child_ranks(doc, parent, type);
  if (ranks) sort_children(doc, parent, *ranks);
  return ranks.has_value();
}

std::string no_slot(std::string_view name, const Type& parent) {
  return fmt::format("{} has no unambiguous slot in {}", name, parent.id);
}

std::string why_untyped(const Document& doc, NodeId id) {
  const xml::Name& name = doc.element(id).name;
  if (const std::optional<NodeId> parent = doc.parent(id)) {
    if (const Type* type = document_type(doc, *parent)) {
      return fmt::format("{} has no unambiguous type inside {}", name.lexical(), type->id);
    }
    return fmt::format("{} has no schema type because {} has none", name.lexical(),
                       doc.element(*parent).name.lexical());
  }
  const auto types = candidates(expanded(name));
  if (types.size() < 2) return fmt::format("{} is not in the SDK schema", name.lexical());
  return fmt::format(
      "{} has no schema type on its own: it could be {}; build it inside its parent or attach it to a live "
      "one",
      name.lexical(), joined(types | std::views::transform(&TypeEntry::id), " or "));
}

/// Why `child_ranks` has no answer.
std::string unranked(const Document& doc, NodeId id, const Type* type) {
  if (type == nullptr) return why_untyped(doc, id);
  if (!type->particle) return fmt::format("{} has no child content model", type->id);
  if (type->slots.empty()) return fmt::format("{} has no fixed child order", type->id);
  for (const NodeId child : doc.element_children(id)) {
    const xml::Name& name = doc.element(child).name;
    if (!type->slots.contains(expanded(name))) return no_slot(name.lexical(), *type);
  }
  internal_error("children without ranks include one without a slot");
}

std::string as_the_model_writes(Name name) {
  const std::string_view prefix = prefix_of(name.uri);
  return prefix.empty() ? std::string(name.local) : fmt::format("{}:{}", prefix, name.local);
}

Error needs_index(std::string_view reason) { return Error::invalid("{}; supply index=", reason); }

/// The type of `parent` and the slot in it of a new child of that name.
struct Placement {
  const Type& type;
  std::uint32_t slot;
};

Placement placement(const Document& doc, NodeId parent, std::string_view uri, std::string_view local) {
  const Type* type = document_type(doc, parent);
  if (type == nullptr || !type->particle) throw needs_index(unranked(doc, parent, type));
  const std::size_t* slot = find_value(type->slots, Name{uri, local});
  if (slot == nullptr) throw needs_index(no_slot(as_the_model_writes({uri, local}), *type));
  return {*type, static_cast<std::uint32_t>(*slot)};
}

}  // namespace

std::size_t insertion_position(Document& doc, NodeId parent, std::string_view uri, std::string_view local) {
  const auto [type, slot] = placement(doc, parent, uri, local);
  const std::optional<std::size_t> index = ordered_position(doc, parent, type, slot);
  if (!index) throw needs_index(unranked(doc, parent, &type));
  return *index;
}

NodeId insert_in_order(Document& doc, NodeId parent, std::string_view uri, std::string_view local,
                       const std::function<NodeId(std::size_t)>& insert) {
  const auto [type, slot] = placement(doc, parent, uri, local);
  const std::optional<NodeId> inserted = insert_ordered(doc, parent, type, slot, insert);
  if (!inserted) throw needs_index(unranked(doc, parent, &type));
  return *inserted;
}

std::vector<std::vector<NodeId>> insert_runs_in_order(
    Document& doc, NodeId parent, std::string_view uri, std::span<const std::string_view> locals,
    const std::function<std::vector<std::vector<NodeId>>(std::span<const std::size_t>)>& insert) {
  const Type* type = nullptr;
  std::vector<std::uint32_t> slots;
  for (const std::string_view local : locals) {
    const Placement placed = placement(doc, parent, uri, local);
    type = &placed.type;
    slots.push_back(placed.slot);
  }
  if (type == nullptr) return insert({});
  std::optional<std::vector<std::vector<NodeId>>> inserted =
      insert_runs_ordered(doc, parent, *type, slots, insert);
  if (!inserted) throw needs_index(unranked(doc, parent, type));
  return std::move(*inserted);
}

void check_placeable(const Document& doc, NodeId parent, std::string_view uri, std::string_view local) {
  const auto [type, slot] = placement(doc, parent, uri, local);
  if (!all_ranked(doc, parent, type)) throw needs_index(unranked(doc, parent, &type));
}

void reorder(Document& doc, NodeId id, Reach reach, Unordered unordered) {
  if (reach == Reach::subtree && doc.node(id).element() == nullptr) return;
  const Typing typing = typing_of(doc, id);
  if (!try_sorting(doc, id, typing.type) && unordered == Unordered::refuse) {
    throw Error::invalid("{}", unranked(doc, id, typing.type));
  }
  if (reach == Reach::subtree) {
    for_each_typed_descendant(doc, id, typing,
                              [&](NodeId below, const Type* type) { try_sorting(doc, below, type); });
  }
}

}  // namespace tavix::schema
