// The edits of a `Document` that change what a node says: its text, its attributes, its name.

#include <algorithm>
#include <utility>
#include <variant>

#include "xml/characters.hpp"
#include "xml/document.hpp"

namespace tavix::xml {

void Document::set_text(NodeId id, std::string_view text) {
  check_value(text);
  const Node& target = node(id);
  if (target.element() != nullptr) {
    set_element_text(id, text);
  } else if (target.text() != nullptr) {
    if (!target.parent()) check_top_level_text(text);
    replace_kind(id, Text{TreeString::in(arena_, text)});
  } else if (std::holds_alternative<Comment>(target.kind())) {
    replace_kind(id, Comment::checked(text));
  } else {
    throw Error::invalid("Use replace_node to replace a processing instruction");
  }
  ++revision_;
  touched(id);
}

void Document::set_element_text(NodeId id, std::string_view text) {
  const std::span<const NodeId> pieces = children(id);
  if (!std::ranges::all_of(pieces, [this](NodeId piece) { return at(piece).text() != nullptr; })) {
    throw Error::invalid("set_text requires text-only content; mixed content is not replaced");
  }
  if (text.empty()) {
    remove_all(pieces);
  } else if (pieces.empty()) {
    add(id, Text{TreeString::in(arena_, text)});
  } else {
    replace_kind(pieces.front(), Text{TreeString::in(arena_, text)});
    remove_all(pieces.subspan(1));
  }
}

void Document::set_attribute(NodeId id, std::string_view uri, std::string_view local, std::string_view value,
                             std::optional<std::string_view> prefix) {
  check_attribute_value(value);
  const Element& current = element(id);
  const Attribute* existing = current.find_attribute(uri, local);
  Attribute updated{existing != nullptr && !prefix ? existing->name
                                                   : current.edit_name(uri, local, prefix, NameOf::attribute),
                    std::string(value)};

  // An attribute of a namespace in scope, as most are, declares nothing.
  if (!updated.name.prefix().empty() && !current.namespaces.contains(updated.name.binding())) {
    bind_on(id, updated.name.binding());
  }
  AttributeList& attributes = element_mut(id).attributes;
  if (existing != nullptr) {
    attributes[existing - attributes.data()] = std::move(updated);
  } else {
    attributes.push_back(std::move(updated));
  }
}

std::string Document::set_attribute_ns(NodeId id, std::string_view uri, std::string_view local,
                                       std::string_view value, std::string_view preferred,
                                       bool keep_declaration) {
  check_local(local);
  check_value(value);
  std::string prefix = ensure_namespace(id, uri, preferred);
  if (keep_declaration) keep_changes();
  set_attribute(id, uri, local, value, prefix);
  return prefix;
}

void Document::remove_attribute(NodeId id, std::string_view uri, std::string_view local) {
  Element& target = element_mut(id);
  if (const Attribute* found = target.find_attribute(uri, local)) {
    target.attributes.erase(target.attributes.begin() + (found - target.attributes.data()));
  }
}

void Document::rename(NodeId id, std::string_view uri, std::string_view local,
                      std::optional<std::string_view> prefix) {
  Name name = element(id).edit_name(uri, local, prefix, NameOf::element);
  bind_on(id, name.binding());
  element_mut(id).name = std::move(name);
}

}  // namespace tavix::xml
