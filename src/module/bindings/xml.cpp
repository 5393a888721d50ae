#include "xml/xml.hpp"

#include "module/bindings/components.hpp"
#include "module/bindings/declare.hpp"
#include "module/bindings/locked.hpp"
#include "platform/containers.hpp"
#include "schema/attach.hpp"
#include "xml/characters.hpp"
#include "xml/describe.hpp"
#include "xml/fragment.hpp"

namespace tavix::py {
namespace {

using xml::Position;

Bytes subtree_bytes(const Document& doc, NodeId id) { return Bytes(doc.serialize_subtree(id)); }
bool is_element(const Document& doc, NodeId id) { return doc.node(id).element() != nullptr; }
std::vector<NodeId> document_children(const Document& doc) { return to_vector(doc.sequence()); }
std::vector<NodeId> children(const Document& doc, NodeId id) { return to_vector(doc.children(id)); }
std::size_t child_count(const Document& doc, NodeId id) { return doc.children(id).size(); }
std::vector<NodeId> element_children(const Document& doc, NodeId id) {
  return to_vector(doc.element_children(id));
}
xml::Name qname(const Document& doc, NodeId id) { return doc.element(id).name; }

NodeId insert_text(Document& doc, NodeId parent, std::size_t index, std::string_view value) {
  return doc.insert_kind(parent, index, xml::Text::checked(value));
}

NodeId insert_comment(Document& doc, NodeId parent, std::size_t index, std::string_view value) {
  return doc.insert_kind(parent, index, xml::Comment::checked(value));
}

NodeId insert_pi(Document& doc, NodeId parent, std::size_t index, std::string_view target,
                 std::string_view value) {
  return doc.insert_kind(parent, index, xml::Pi(target, value));
}

std::string set_attribute_ns(Document& doc, NodeId id, std::string_view uri, std::string_view local,
                             std::string_view value, std::string_view preferred) {
  return doc.set_attribute_ns(id, uri, local, value, preferred, true);
}

}  // namespace

template <>
struct Convert<Position> {
  static Object to(const Position& position) { return tuple_of(position.parent, position.index); }
};

template <>
struct Convert<xml::Name> {
  static Object to(const xml::Name& name) { return tuple_of(name.namespace_(), name.local()); }
};

Exports xml_exports() {
  const std::initializer_list<Member> members = {
      constructor<"Xml(data)", construct<Xml, Bytes>>(
          "A handle to one XML tree, shared by standalone views and the containing package."),

      getter<"root", &Xml::root>(),
      getter<"revision", &Xml::revision>(),
      method<"same_state($self, other)", &Xml::same_state>(),
      method<"bytes($self)", &Xml::to_bytes, Gil::released>(),
      method<"subtree_bytes($self, id)", locked<subtree_bytes>, Gil::released>(),
      static_method<"check_qname(name)", xml::check_qname>(),
      method<"document_text($self)", locked<&Document::serialize>>(),
      method<"node($self, id)", locked<xml::describe>>(),
      method<"is_element($self, id)", locked<is_element>>(),
      method<"text($self, id)", &Xml::text>(),
      method<"qname($self, id)", locked<qname>>(),
      method<"attribute($self, id, uri, local)", &Xml::attribute>(),
      method<"element_ids($self)", locked<&Document::element_ids>>(),
      method<"document_children($self)", locked<document_children>>(),
      method<"children($self, id)", locked<children>>(),
      method<"child_count($self, id)", locked<child_count>>(),
      method<"element_children($self, id)", locked<element_children>>(),
      method<"parent($self, id)", locked<&Document::parent>>(),
      method<"position($self, id)", locked<&Document::position>>(),

      method<"copy($self, id, parent, index)", locked<&Document::copy>>(),
      method<"delete($self, id)", locked<&Document::remove>>(),
      method<"rename($self, id, uri, local, prefix=None)", locked<&Document::rename>>(),
      method<"set_text($self, id, value)", locked<&Document::set_text>>(),
      method<R"(insert_pi($self, parent, index, target, value=""))", locked<insert_pi>>(),
      method<"move_node($self, id, parent, index)", locked<&Document::move_node>>(),
      method<"insert_text($self, parent, index, value)", locked<insert_text>>(),
      method<"set_attribute($self, id, uri, local, value, prefix=None)", locked<&Document::set_attribute>>(),
      method<"insert_comment($self, parent, index, value)", locked<insert_comment>>(),
      method<"remove_attribute($self, id, uri, local)", locked<&Document::remove_attribute>>(),
      method<"set_attribute_ns($self, id, uri, local, value, preferred)", locked<set_attribute_ns>>(),
      method<"declare_namespace($self, id, prefix, uri)", locked<&Document::declare_namespace>>(),

      method<"replace($self, data)", &Xml::replace>(),
      method<"invalidate($self)", &Xml::invalidate>(),
      method<"attach_xml($self, parent, data, index=None)", schema::attach_xml>(),
      method<"insert_xml($self, parent, index, data)", locked<xml::insert_fragment>>(),
      method<"replace_node($self, id, data)", locked<xml::replace_with_fragment>>(),
      method<"attach_element($self, parent, source, id, index=None)", schema::attach_element>(),
      method<"copy_to($self, id, destination, parent, index)", &Xml::copy_to>(),
      method<"move_to($self, id, destination, parent, index)", &Xml::move_to>(),
  };
  return {.classes = {Class::of<Xml>("Xml", members)}};
}

}  // namespace tavix::py
