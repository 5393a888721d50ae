#include "definitions/additions.hpp"

#include <algorithm>
#include <utility>

#include "definitions/markup.hpp"
#include "definitions/parts.hpp"
#include "package_schema/declared.hpp"
#include "platform/containers.hpp"
#include "schema/order.hpp"

namespace tavix::definitions {

namespace {

/// What a copy of the root of `element` takes of the tree it is added to, below the tree's root.
xml::Growth addition_growth(const Document& element) {
  xml::Growth growth{.nodes = element.subtree_size(element.root(), 0)};
  for (const NodeId id : element.descendants(element.root())) {
    ++growth.elements;
    growth.depth = std::max(growth.depth, element.depth(id));
  }
  return growth;
}

}  // namespace

void Additions::plan(std::string_view part_type, Document element) {
  std::optional<Xml> part = part_xml(data_, part_type);
  const xml::Growth own = addition_growth(element);
  const xml::Growth growth = growth_planned_for(part_type, own);
  if (part) {
    part->check_editable();
    const xml::XmlRead doc = part->read();
    const xml::Name& name = element.element(element.root()).name;
    schema::check_placeable(*doc, doc->root(), name.namespace_(), name.local());
    doc->check_growth(doc->root(), growth);
  } else {
    data_.check_writable();
    Document().capacity(growth.nodes + 1);  // The root takes one too.
    if (!contains(missing_parts_, part_type)) missing_parts_.push_back(part_type);
  }
  entries_.push_back({part_type, std::move(part), std::move(element), own});
}

void Additions::create_parts() {
  for (const std::string_view type : std::exchange(missing_parts_, {})) {
    package_schema::create_declared(data_, type);
  }
}

std::vector<Additions::Added> Additions::write() {
  create_parts();
  std::vector<Added> added;
  for (const Entry& entry : std::exchange(entries_, {})) {
    const Xml part = entry.part ? *entry.part : part_xml(data_, entry.part_type).value();
    added.push_back(
        {part, part.edit([&](Document& doc) { return insert_copy(doc, doc.root(), entry.element); })});
  }
  return added;
}

xml::Growth Additions::growth_planned_for(std::string_view part_type, xml::Growth growth) const noexcept {
  for (const Entry& entry : entries_) {
    if (entry.part_type != part_type) continue;
    growth.nodes += entry.growth.nodes;
    growth.elements += entry.growth.elements;
    growth.depth = std::max(growth.depth, entry.growth.depth);
  }
  return growth;
}

}  // namespace tavix::definitions
