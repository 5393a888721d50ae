#include "schema/attach.hpp"

#include <tuple>

#include "schema/order.hpp"
#include "xml/parser.hpp"

namespace tavix::schema {

NodeId attach_document(Document& doc, NodeId parent, const Document& source,
                       std::optional<std::size_t> index) {
  const xml::Name& name = source.element(source.root()).name;
  NodeId attached{};
  if (index) {
    attached = doc.import_at(source, parent, *index);
  } else {
    // The search for the position may reorder the siblings, so a copy that cannot be placed under an
    // element is refused first. Any other parent is refused by the search, as before.
    const NodeId root = source.root();
    if (doc.find_element(parent) != nullptr) doc.check_import(source, {&root, 1}, parent, 0);
    attached = insert_in_order(doc, parent, name.namespace_(), name.local(),
                               [&](std::size_t at) { return doc.import_at(source, parent, at); });
  }
  reorder(doc, attached, Reach::subtree, Unordered::skip);
  return attached;
}

NodeId attach_document(const Xml& xml, NodeId parent, const Document& source,
                       std::optional<std::size_t> index) {
  // A source that is no element is refused whatever state the destination is in.
  std::ignore = source.element(source.root());
  return xml.edit([&](Document& doc) { return attach_document(doc, parent, source, index); });
}

NodeId attach_xml(const Xml& xml, NodeId parent, ByteView data, std::optional<std::size_t> index) {
  return attach_document(xml, parent, xml::parse(data), index);
}

NodeId attach_element(const Xml& xml, NodeId parent, const Xml& source, NodeId id,
                      std::optional<std::size_t> index) {
  const Document copy = source.read()->subtree(id);
  return attach_document(xml, parent, copy, index);
}

}  // namespace tavix::schema
