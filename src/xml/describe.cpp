#include "xml/describe.hpp"

#include <utility>
#include <variant>

#include "platform/containers.hpp"
#include "platform/json_writer.hpp"

namespace tavix::xml {
namespace {

std::string_view kind_name(const Node& node) {
  return std::visit(Overloaded{
                        [](const Element&) { return "element"; },
                        [](const Text&) { return "text"; },
                        [](const Comment&) { return "comment"; },
                        [](const Pi&) { return "pi"; },
                    },
                    node.kind());
}

void write_child(JsonWriter& json, const Document& doc, NodeId id) {
  const Node& node = doc.node(id);
  json.array([&] {
    json.value(kind_name(node));
    std::visit(Overloaded{
                   [&](const Element&) { json.value(id); },
                   [&](const Pi& pi) { json.tuple(pi.target(), pi.data()); },
                   [&](const auto& characters) { json.value(characters.value); },
               },
               node.kind());
  });
}

void write_element(JsonWriter& json, const Document& doc, NodeId id) {
  const Element& element = doc.element(id);
  json.key("attribute_prefixes").array(element.attributes, [&](const Attribute& attribute) {
    json.value(attribute.name.prefix());
  });
  json.key("attributes").array(element.attributes, [&](const Attribute& attribute) {
    json.tuple(attribute.name.namespace_(), attribute.name.local(), attribute.value);
  });
  json.member("children", doc.children(id));
  json.key("content").array(doc.children(id), [&](NodeId child) { write_child(json, doc, child); });
  json.member("id", id);
  json.member("kind", "element");
  json.key("namespaces").array(element.namespaces, [&](const Binding& binding) {
    json.tuple(binding.prefix(), binding.uri());
  });
  json.member("parent", doc.parent(id));
  json.member("prefix", element.name.prefix());
  json.key("qname").tuple(element.name.namespace_(), element.name.local());
  json.member("text", doc.text(id));
}

void write_leaf(JsonWriter& json, const Document& doc, NodeId id) {
  const Node& node = doc.node(id);
  json.member("children", node.children());
  json.member("id", id);
  json.member("kind", kind_name(node));
  json.member("parent", node.parent());
  if (const auto* pi = std::get_if<Pi>(&node.kind())) {
    json.member("target", pi->target());
    json.member("text", pi->data());
  } else {
    json.member("text", doc.text(id));
  }
}

}  // namespace

std::string describe(const Document& doc, NodeId id) {
  JsonWriter json;
  json.object(
      [&] { doc.node(id).element() != nullptr ? write_element(json, doc, id) : write_leaf(json, doc, id); });
  return std::move(json).take();
}

}  // namespace tavix::xml
