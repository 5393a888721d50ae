#include "package_schema/catalogue.hpp"

#include <unordered_map>
#include <vector>

#include "platform/containers.hpp"
#include "platform/error.hpp"
#include "platform/immortal.hpp"
#include "platform/scanning.hpp"
#include "schema/rules.hpp"
#include "schema/types.hpp"

namespace tavix::package_schema {
namespace {

/// The element of that local name, provided that only one namespace declares such an element.
std::optional<schema::Name> only_element_named(std::string_view local) {
  std::optional<schema::Name> found;
  for (const schema::TypeEntry& type : schema::type_directory()) {
    if (type.element.local != local) continue;
    if (found && *found != type.element) return std::nullopt;
    found = type.element;
  }
  return found;
}

std::optional<schema::Name> root_of(const PartType& type) {
  if (!type.root_element) return std::nullopt;
  if (!type.root) return only_element_named(*type.root_element);
  return schema::Name{schema::namespace_of(schema::prefix_part(*type.root)), *type.root_element};
}

Rules rules_of(const PartType& type) {
  Rules rules;
  for (const schema::ChildPart& child : type.children) {
    const PartType* child_type = schema::find_part_type(child.name);
    if (child_type && child_type->relationship_type) {
      rules[*child_type->relationship_type] = {&child, child_type};
    }
  }
  return rules;
}

struct PartIndex {
  PartIndex() {
    for (const PartType& type : schema::part_types()) {
      root_elements[&type] = root_of(type);
      part_rules[&type] = rules_of(type);
      if (type.relationship_type) by_relationship[*type.relationship_type].push_back(&type);
    }
    part_rules[nullptr] = {};
  }

  std::unordered_map<const PartType*, std::optional<schema::Name>> root_elements;
  std::unordered_map<const PartType*, Rules> part_rules;
  std::unordered_map<std::string_view, std::vector<const PartType*>> by_relationship;
};

const PartIndex& part_index() {
  static const auto& index = immortal(PartIndex());
  return index;
}

/// The first part that a rule's test reads through `document('Part:...')`.
std::optional<std::string_view> part_read_by(std::string_view test) {
  return take_until(test, "document('Part:") ? take_until(test, "')") : std::nullopt;
}

std::vector<std::string_view> collect_semantic_parts() {
  std::vector<std::string_view> references;
  for (const schema::Rule& rule : schema::semantic_rules()) {
    const auto reference = part_read_by(rule.test);
    if (reference && !contains(references, *reference)) references.push_back(*reference);
  }
  return references;
}

}  // namespace

const PartType& part_type(std::string_view name) {
  if (const PartType* type = schema::find_part_type(name)) return *type;
  throw Error::invalid("Unknown declared part {}", name);
}

const Rules& rules(const PartType* type) { return part_index().part_rules.at(type); }

std::span<const PartType* const> types_reached_by(std::string_view relationship_type) {
  if (const auto* types = find_value(part_index().by_relationship, relationship_type)) return *types;
  return {};
}

std::optional<schema::Name> find_part_root(const PartType& type) {
  return part_index().root_elements.at(&type);
}

schema::Name part_root(const PartType& type) {
  if (const auto root = find_part_root(type)) return *root;
  throw Error::unsupported("No unambiguous XML root descriptor for {}", type.name);
}

std::span<const std::string_view> semantic_parts() {
  static const auto& references = immortal(collect_semantic_parts());
  return references;
}

}  // namespace tavix::package_schema
