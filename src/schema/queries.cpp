#include "schema/queries.hpp"

#include "platform/containers.hpp"
#include "schema/lexical.hpp"
#include "schema/order.hpp"
#include "schema/typed_attributes.hpp"
#include "schema/typing.hpp"

namespace tavix::schema {
namespace {

TypeId id_of(const Type* type) { return type ? TypeId(type->id) : std::nullopt; }

bool selects(TypeId type_id, const Type* type) { return !type_id || type_id == id_of(type); }

void check_type(const Document& doc, NodeId id, TypeId expected) {
  if (id_of(document_type(doc, id)) != expected) {
    throw Error::stale("XML element type changed; reacquire its typed view");
  }
}

/// Calls `visit(id)` for each selected element below `root`, or of the whole tree.
template <class Visit>
void for_each_selected(const Document& doc, TypeId type_id, std::optional<NodeId> root, Visit visit) {
  const NodeId start = root.value_or(doc.root());
  if (doc.node(start).element() == nullptr) return;
  if (!type_id) {
    for (const NodeId id : doc.descendants(start)) {
      if (id != root) visit(id);
    }
    return;
  }
  const auto visit_if_selected = [&](NodeId id, const Type* type) {
    if (selects(type_id, type)) visit(id);
  };
  const Typing typing = typing_of(doc, start);
  if (!root) visit_if_selected(start, typing.type);
  for_each_typed_descendant(doc, start, typing, visit_if_selected);
}

}  // namespace

TypeId element_type(const Xml& xml, NodeId id) { return id_of(document_type(*xml.read(), id)); }

void check_element_type(const Xml& xml, NodeId id, TypeId expected) { check_type(*xml.read(), id, expected); }

std::optional<NodeId> child_of_type(const Xml& xml, NodeId parent, TypeId type_id) {
  const xml::XmlRead doc = xml.read();
  if (doc->node(parent).element() == nullptr) return std::nullopt;
  const Typing typing = typing_of(*doc, parent);
  return find_only(
      doc->element_children(parent),
      [&](NodeId id) { return selects(type_id, typing.of_child(doc->element(id)).type); },
      [&] { return Error::invalid("Multiple {} children", type_id.value_or("Element")); });
}

std::size_t count_elements(const Xml& xml, TypeId type_id) {
  std::size_t count = 0;
  for_each_selected(*xml.read(), type_id, std::nullopt, [&](NodeId) { ++count; });
  return count;
}

std::vector<NodeId> elements_of_type(const Xml& xml, TypeId type_id, std::optional<NodeId> root) {
  std::vector<NodeId> ids;
  for_each_selected(*xml.read(), type_id, root, [&](NodeId id) { ids.push_back(id); });
  return ids;
}

std::optional<std::string> typed_attribute(const Xml& xml, NodeId id, std::string_view type_id,
                                           std::string_view property) {
  const xml::XmlRead doc = xml.read();
  check_type(*doc, id, type_id);
  const Attribute& declared = typed_descriptor(type_id, property);
  const std::optional<std::string_view> value = attribute(doc->element(id), declared.name);
  if (!value) return std::nullopt;
  checked_attribute(declared, property, *value, Unchecked::ignore);
  if (const std::optional<bool> truth = boolean(declared.type, *value)) return *truth ? "true" : "false";
  return std::string(*value);
}

void set_typed_attribute(const Xml& xml, NodeId id, std::string_view type_id, std::string_view property,
                         std::string_view value) {
  const Attribute& declared = typed_descriptor(type_id, property);
  checked_attribute(declared, property, value, Unchecked::refuse);
  xml.edit([&](Document& doc) {
    check_type(doc, id, type_id);
    const auto [uri, local] = declared.name;
    if (uri.empty()) {
      doc.set_attribute(id, uri, local, value);
    } else {
      doc.set_attribute_ns(id, uri, local, value, prefix_of(uri));
    }
  });
}

void reorder_children(const Xml& xml, NodeId parent, bool deep, bool strict) {
  xml.edit([&](Document& doc) {
    reorder(doc, parent, deep ? Reach::subtree : Reach::children,
            strict ? Unordered::refuse : Unordered::skip);
  });
}

}  // namespace tavix::schema
