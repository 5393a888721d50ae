#include "schema/typing.hpp"

namespace tavix::schema {

const Type* resolve(const xml::Element& element, const Type* parent) {
  const Name name = expanded(element.name);
  return parent ? parent->child(name) : global_type(name);
}

Typing Typing::of_child(const xml::Element& child) const {
  if (child.name.in(ns::mc)) return {.type = nullptr, .context = context};
  const Type* resolved = resolve(child, context);
  return {.type = resolved, .context = resolved};
}

Typing typing_of(const Document& doc, NodeId id) {
  const xml::Element& element = doc.element(id);
  const std::optional<NodeId> parent = doc.parent(id);
  return (parent ? typing_of(doc, *parent) : Typing{}).of_child(element);
}

}  // namespace tavix::schema
