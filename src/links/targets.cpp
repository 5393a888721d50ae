#include "links/targets.hpp"

#include "links/names.hpp"

namespace tavix::links {

void check_target(std::string_view target) {
  if (target.empty()) throw Error::invalid("Hyperlink target requires a nonempty string");
}

std::optional<std::string_view> anchor_of(std::string_view target) {
  if (!target.starts_with('#')) return std::nullopt;
  target.remove_prefix(1);
  name_value(target);
  return target;
}

void check_relationship_prefix(const Document& doc, NodeId link) {
  doc.element(link).edit_name(ns::r, "id", "r", xml::NameOf::attribute);
}

void set_anchor(Document& doc, NodeId link, std::string_view anchor) {
  doc.set_attribute(link, ns::w, "anchor", anchor, "w");
  doc.remove_attribute(link, ns::r, "id");
}

void set_relationship_id(Document& doc, NodeId link, std::string_view id) {
  doc.set_attribute(link, ns::r, "id", id, "r");
  doc.remove_attribute(link, ns::w, "anchor");
}

}  // namespace tavix::links
