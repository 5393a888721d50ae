#pragma once

#include <optional>
#include <string_view>

#include "schema/types.hpp"
#include "xml/document.hpp"

/// Gives the elements of a tree their types. Null stands for no type throughout.
namespace tavix::schema {

/// The type of `element` under a parent of that type; under a parent without one, its global type.
const Type* resolve(const xml::Element& element, const Type* parent);

/// What typing makes of one element. Markup Compatibility elements are transparent: they have no type, and
/// their content is typed as if it stood in their place.
struct Typing {
  const Type* type = nullptr;
  const Type* context = nullptr;  ///< The type under which the children are resolved.

  Typing of_child(const xml::Element& child) const;
};

/// Types `id` from the document element down. Throws `Stale` or `Invalid` unless it is a live element.
Typing typing_of(const Document& doc, NodeId id);

inline const Type* document_type(const Document& doc, NodeId id) { return typing_of(doc, id).type; }

/// Calls `visit(id, type)` for each element below `parent`, in document order. It may permute `id`'s
/// children.
template <class Visit>
void for_each_typed_descendant(const Document& doc, NodeId parent, Typing typing, Visit&& visit) {
  for (const NodeId id : doc.element_children(parent)) {
    const Typing child = typing.of_child(doc.element(id));
    visit(id, child.type);
    for_each_typed_descendant(doc, id, child, visit);
  }
}

/// The value of the attribute with that name, whatever prefix the document gives it. See `expand` for names
/// as the model writes them.
inline std::optional<std::string_view> attribute(const xml::Element& element, Name name) {
  return element.attribute(name.uri, name.local);
}

inline bool matches(const xml::Element& element, Name name) { return element.name.is(name.uri, name.local); }

}  // namespace tavix::schema
