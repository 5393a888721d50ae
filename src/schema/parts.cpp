#include "schema/parts.hpp"

#include "platform/immortal.hpp"
#include "schema/embedded.hpp"
#include "schema/lookup.hpp"
#include "schema/record.hpp"

namespace tavix::schema {
namespace {

ChildPart compile_child(const Record& record) {
  return {
      .name = record["Name"].text(),
      .has_fixed_content = record["HasFixedContent"].is_true(),
      .may_repeat = record["MaxOccursGreatThanOne"].is_true(),
      .is_required = record["MinOccursIsNonZero"].is_true(),
  };
}

PartType compile_part(std::string_view name, const Record& record) {
  return {
      .name = name,
      .relationship_type = record["RelationshipType"].optional_text(),
      .content_type = record["ContentType"].optional_text(),
      .target = record["Target"].optional_text(),
      .root = record["Root"].optional_text(),
      .root_element = record["RootElement"].optional_text(),
      .version = record["Version"].version(),
      .children = record["Children"].map(compile_child),
  };
}

std::vector<PartType> read_parts() {
  const Section section(embedded::parts);
  std::vector<PartType> parts;
  for (const auto& [name, record] : section.root().members()) parts.push_back(compile_part(name, record));
  return parts;
}

}  // namespace

std::span<const PartType> part_types() {
  static const auto& parts = immortal(read_parts());
  return parts;
}

const PartType* find_part_type(std::string_view name) {
  return find_sorted(part_types(), &PartType::name, name);
}

}  // namespace tavix::schema
