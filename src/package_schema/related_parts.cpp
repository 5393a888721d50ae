#include "package_schema/related_parts.hpp"

#include <cstddef>
#include <unordered_set>
#include <utility>

#include "package/part_names.hpp"
#include "platform/containers.hpp"

namespace tavix::package_schema {
namespace {

std::string transitional(std::string_view relationship_type) {
  const std::size_t length = ns::strict_r.size();
  std::string type(relationship_type);
  if (type.starts_with(ns::strict_r) && type[length] == '/') type.replace(0, length, ns::r);
  return type;
}

/// The one type that has both, whatever may hang off what.
const PartType* only_type_with(std::string_view relationship_type, std::string_view content_type) {
  const PartType* found = nullptr;
  for (const PartType* type : types_reached_by(relationship_type)) {
    if (type->content_type != content_type) continue;
    if (found != nullptr) return nullptr;
    found = type;
  }
  return found;
}

Entry follow(const PackageData& data, const RelatedPart& source, const Relationship& relationship) {
  Entry entry{.relationship = &relationship, .type = transitional(relationship.type)};
  if (const Rule* rule = find_value(rules(source.type), entry.type)) entry.part_type = rule->type;
  if (relationship.is_external()) return entry;

  try {
    entry.part_uri = data.relationship_target(source.uri, relationship.target);
  } catch (const Error& error) {
    entry.problem = error.message();
    return entry;
  }

  if (entry.part_uri == data.main()) {
    entry.part_type = &part_type("MainDocumentPart");
  } else if (entry.part_type == nullptr) {
    entry.part_type = only_type_with(entry.type, data.content_type(*entry.part_uri));
  }
  return entry;
}

}  // namespace

std::vector<RelatedPart> related_parts(const PackageData& data) {
  std::vector<RelatedPart> parts = {{package::package_root, &part_type("WordprocessingDocument"), {}}};
  std::unordered_set<std::string_view> reached;
  for (std::size_t next = 0; next < parts.size(); ++next) {
    for (const Relationship& relationship : data.relationships(parts[next].uri)) {
      Entry entry = follow(data, parts[next], relationship);
      if (entry.part_uri && reached.insert(*entry.part_uri).second) {
        parts.push_back({*entry.part_uri, entry.part_type, {}});
      }
      parts[next].entries.push_back(std::move(entry));
    }
  }
  return parts;
}

}  // namespace tavix::package_schema
