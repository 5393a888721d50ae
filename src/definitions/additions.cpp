#include "definitions/additions.hpp"

#include <algorithm>
#include <span>
#include <utility>

#include "definitions/markup.hpp"
#include "definitions/parts.hpp"
#include "package_schema/declared.hpp"
#include "platform/containers.hpp"
#include "schema/order.hpp"
#include "text/word.hpp"

namespace tavix::definitions {

void Additions::plan(std::string_view part_type, Document element) {
  std::optional<Xml> part = part_xml(data_, part_type);
  Document& planned = planned_for(part_type);
  planned.import(element, planned.root());
  const std::span<const NodeId> all = planned.children(planned.root());
  if (part) {
    part->check_editable();
    const xml::XmlRead doc = part->read();
    const xml::Name& name = element.element(element.root()).name;
    schema::check_placeable(*doc, doc->root(), name.namespace_(), name.local());
    doc->check_import(planned, all, doc->root(), 0);
  } else {
    data_.check_writable();
    Document().capacity(planned.slot_count());  // The part's root takes the slot of the bare one.
    if (!contains(missing_parts_, part_type)) missing_parts_.push_back(part_type);
  }
  entries_.push_back({part_type, std::move(part), std::move(element)});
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

Document& Additions::planned_for(std::string_view part_type) {
  const auto found = std::ranges::find(planned_, part_type, &Planned::part_type);
  if (found != planned_.end()) return found->elements;
  return planned_.emplace_back(Planned{part_type, text::word_document("planned")}).elements;
}

}  // namespace tavix::definitions
