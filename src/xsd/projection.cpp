#include "xsd/projection.hpp"

#include "schema/report.hpp"

namespace tavix::xsd {

Projection::Projection(schema::Compatibility& compatibility, NodeId root, schema::Gaps& gaps)
    : compatibility_(compatibility), source_(compatibility.document()), gaps_(gaps) {
  append(root, xml::base_namespaces());
}

void Projection::append(NodeId id, const xml::Bindings& outer) {
  const xml::Element& element = source_.element(id);
  open(id, element, outer);
  const std::size_t level = pending_.size();
  for (const NodeId child : source_.children(id)) {
    if (const xml::Node& node = source_.node(child); node.element() == nullptr) {
      view_.add(node.kind());
      continue;
    }
    compatibility_.expand(child, pending_);
    for (std::size_t next = level; next < pending_.size(); ++next) {
      append_or_detach(pending_[next], id, element.namespaces);
    }
    pending_.resize(level);
  }
  view_.close();
}

void Projection::append_or_detach(NodeId child, NodeId host, const xml::Bindings& outer) {
  const xml::Name& name = source_.element(child).name;
  if (!is_extension_element(name, source_.element(host).name)) {
    append(child, outer);
    return;
  }
  pruned_.insert(host);
  detached_.push_back(child);
  gaps_.insert("xsd:extension-placement:" + schema::clark_name(name));
}

void Projection::open(NodeId id, const xml::Element& element, const xml::Bindings& outer) {
  originals_.push_back(id);
  attributes_.clear();
  for (const xml::Attribute& attribute : element.attributes) {
    if (attribute.name.in(ns::mc)) continue;
    if (is_extension_attribute(id, attribute.name)) {
      gaps_.insert("xsd:extension-attribute:" + schema::clark_name(attribute.name));
      continue;
    }
    attributes_.push_back(&attribute);
  }
  view_.open(element, attributes_, outer);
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
