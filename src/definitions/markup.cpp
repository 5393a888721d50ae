#include "definitions/markup.hpp"

#include <string>

#include "platform/containers.hpp"
#include "platform/integers.hpp"
#include "schema/order.hpp"
#include "text/word.hpp"
#include "xml/characters.hpp"

namespace tavix::definitions {

std::string hexadecimal_id(std::int64_t id) { return fmt::format("{:08X}", id); }

void check_range(std::string_view label, std::int64_t value, std::int64_t most) {
  if (value < 0 || value > most) throw Error::invalid("{} must be an integer between 0 and {}", label, most);
}

std::int64_t number(const Document& doc, NodeId id, std::string_view name) {
  doc.check_live(id);
  const std::optional<std::string_view> text = text::word_attribute(doc, id, name);
  if (!text) throw Error::invalid("Missing {}", name);
  const std::optional<std::int64_t> value = parse_integer<std::int64_t>(xml::trimmed(*text));
  if (!value) throw Error::invalid("Invalid {}", name);
  return *value;
}

std::optional<NodeId> find_id(const Document& doc, NodeId parent, std::string_view element,
                              std::string_view attribute, std::int64_t value) {
  return find_only(
      doc.children(parent),
      [&](NodeId id) { return doc.is(id, ns::w, element) && number(doc, id, attribute) == value; },
      [&] { return Error::invalid("Multiple {} IDs", element); });
}

std::int64_t next_id(const Document& doc, NodeId parent, std::string_view element, std::string_view attribute,
                     std::int64_t start) {
  IdAllocator ids(start);
  for (const NodeId child : doc.children(parent)) {
    if (doc.is(child, ns::w, element) && text::word_attribute(doc, child, attribute)) {
      ids.take(number(doc, child, attribute));
    }
  }
  const std::int64_t id = ids.draw();
  check_range(attribute, id);
  return id;
}

void set_word_attribute(Document& doc, NodeId id, std::string_view name, std::string_view value) {
  if (text::word_attribute(doc, id, name) != value) doc.set_attribute_ns(id, ns::w, name, value, "w");
}

void set_word_attribute(Document& doc, NodeId id, std::string_view name, std::int64_t value) {
  set_word_attribute(doc, id, name, std::to_string(value));
}

NodeId append(Document& doc, NodeId parent, std::string_view name) {
  return doc.add(parent, text::word_element(name));
}

NodeId append_value(Document& doc, NodeId parent, std::string_view name, std::string_view value) {
  const NodeId child = append(doc, parent, name);
  set_word_attribute(doc, child, "val", value);
  return child;
}

NodeId append_value(Document& doc, NodeId parent, std::string_view name, std::int64_t value) {
  return append_value(doc, parent, name, std::to_string(value));
}

NodeId insert(Document& doc, NodeId parent, std::string_view name) {
  return schema::insert_in_order(doc, parent, ns::w, name, [&](std::size_t index) {
    return doc.insert_kind(parent, index, text::word_element(name));
  });
}

NodeId insert_copy(Document& doc, NodeId parent, const Document& source) {
  const xml::Name& name = source.element(source.root()).name;
  return schema::insert_in_order(doc, parent, name.namespace_(), name.local(),
                                 [&](std::size_t index) { return doc.import_at(source, parent, index); });
}

NodeId ensure(Document& doc, NodeId parent, std::string_view name) {
  const std::optional<NodeId> existing = text::unique_child(doc, parent, name);
  return existing ? *existing : insert(doc, parent, name);
}

NodeId set_value(Document& doc, NodeId parent, std::string_view name, std::string_view value) {
  const NodeId child = ensure(doc, parent, name);
  set_word_attribute(doc, child, "val", value);
  return child;
}

NodeId set_value(Document& doc, NodeId parent, std::string_view name, std::int64_t value) {
  return set_value(doc, parent, name, std::to_string(value));
}

}  // namespace tavix::definitions
