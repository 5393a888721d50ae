#include "schema/facade.hpp"

#include "schema/enums.hpp"
#include "schema/types.hpp"

namespace tavix::schema {
namespace {

bool is_on_off_enum(const ValueType& type) {
  const Enum* values = type.kind == ValueKind::enumeration ? enum_by_name(type.parameter) : nullptr;
  return values != nullptr && values->facets.size() == 2 && values->permits("on") && values->permits("off");
}

}  // namespace

std::vector<FacadeEnum> facade_enums() {
  std::vector<FacadeEnum> rows;
  for (const Enum& each : enums()) {
    TextPairs facets;
    for (const auto& [name, value] : each.facets) facets.emplace_back(name.empty() ? value : name, value);
    rows.emplace_back(each.full_name, prefix_part(each.id), each.name, std::move(facets));
  }
  return rows;
}

std::vector<FacadeType> facade_types() {
  std::vector<FacadeType> rows;
  for (const TypeEntry& entry : type_directory()) {
    if (entry.is_abstract) continue;
    const Type& type = compiled(entry);
    TextPairs properties;
    for (const Attribute& each : type.attributes) properties.emplace_back(each.property, each.type.name);
    rows.emplace_back(type.id, prefix_part(type.qname), type.class_name, type.is_text, std::move(properties));
  }
  return rows;
}

TextPairs on_off_attributes() {
  TextPairs pairs;
  for (const TypeEntry& entry : type_directory()) {
    for (const Attribute& each : compiled(entry).attributes) {
      if (is_on_off_enum(each.type)) pairs.emplace_back(entry.qname, each.qname);
    }
  }
  return pairs;
}

}  // namespace tavix::schema
