#include "xsd/projection.hpp"

#include "schema/report.hpp"

namespace tavix::xsd {

Projection::Projection(schema::Compatibility& compatibility, NodeId root, schema::Gaps& gaps)
    : compatibility_(compatibility), source_(compatibility.document()), gaps_(gaps) {
  if (root == source_.root()) view_.reserve(source_.slot_count());
  append(root, std::nullopt);
}

void Projection::append(NodeId id, std::optional<NodeId> parent) {
  originals_.push_back(id);
  const NodeId copy = view_.add(parent, projected(id));
  const std::size_t level = pending_.size();
  for (const NodeId child : source_.children(id)) {
    if (const xml::Node& node = source_.node(child); node.element() == nullptr) {
      view_.add(copy, node.kind());
      continue;
    }
    compatibility_.expand(child, pending_);
    for (std::size_t next = level; next < pending_.size(); ++next) append_or_detach(pending_[next], id, copy);
    pending_.resize(level);
  }
}

void Projection::append_or_detach(NodeId child, NodeId host, NodeId parent) {
  const xml::Name& name = source_.element(child).name;
  if (!is_extension_element(name, source_.element(host).name)) {
    append(child, parent);
    return;
  }
  pruned_.insert(host);
  detached_.push_back(child);
  gaps_.insert("xsd:extension-placement:" + schema::clark_name(name));
}

xml::Element Projection::projected(NodeId id) {
  xml::Element element = source_.element(id);
  std::erase_if(element.attributes, [&](const xml::Attribute& attribute) {
    if (attribute.name.in(ns::mc)) return true;
    if (!is_extension_attribute(id, attribute.name)) return false;
    gaps_.insert("xsd:extension-attribute:" + schema::clark_name(attribute.name));
    return true;
  });
  return element;
}

/// An attribute that the target neither understands nor may ignore stays, for the schemas to reject.
bool Projection::is_extension_attribute(NodeId id, const xml::Name& name) {
  const std::string_view uri = name.namespace_();
  if (uri.empty() || source_.element(id).name.in(uri) || sources_.is_standard(uri)) return false;
  return schema::namespace_available(uri, compatibility_.target()) || compatibility_.ignorable(id, name);
}

bool Projection::is_extension_element(const xml::Name& name, const xml::Name& host) const {
  const std::string_view uri = name.namespace_();
  return !host.in(uri) && sources_.is_standard(host.namespace_()) && !sources_.is_standard(uri) &&
         schema::namespace_available(uri, compatibility_.target());
}

}  // namespace tavix::xsd
