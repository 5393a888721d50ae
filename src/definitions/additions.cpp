#include "definitions/additions.hpp"

#include <utility>

#include "definitions/markup.hpp"
#include "definitions/parts.hpp"
#include "package_schema/declared.hpp"
#include "platform/containers.hpp"
#include "schema/order.hpp"

namespace tavix::definitions {

void Additions::plan(std::string_view part_type, Document element) {
  std::optional<Xml> part = part_xml(data_, part_type);
  const std::size_t slots = slots_planned_for(part_type) + element.slot_count();
  if (part) {
    part->check_editable();
    const xml::XmlRead doc = part->read();
    const xml::Name& name = element.element(element.root()).name;
    schema::check_placeable(*doc, doc->root(), name.namespace_(), name.local());
    doc->capacity(slots);
  } else {
    data_.check_writable();
    Document().capacity(slots + 1);  // The root takes one too.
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

std::size_t Additions::slots_planned_for(std::string_view part_type) const noexcept {
  std::size_t slots = 0;
  for (const Entry& entry : entries_) {
    if (entry.part_type == part_type) slots += entry.element.slot_count();
  }
  return slots;
}

}  // namespace tavix::definitions
