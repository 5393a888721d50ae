#include "schema/enums.hpp"

#include <algorithm>
#include <unordered_map>

#include "platform/containers.hpp"
#include "platform/immortal.hpp"
#include "schema/embedded.hpp"
#include "schema/lookup.hpp"
#include "schema/record.hpp"

namespace tavix::schema {
namespace {

Enum compile_enum(std::string_view id, const Record& record) {
  const Record facets = record["Facets"];
  return {
      .id = id,
      .name = record["Name"].text(),
      .full_name = record["full_name"].text(),
      .facets =
          facets.map([](const Record& facet) { return Facet{facet["Name"].text(), facet["Value"].text()}; }),
      .has_versioned_facets = std::ranges::any_of(
          facets.items(), [](const Record& facet) { return !facet["Version"].is_null(); }),
  };
}

std::vector<Enum> read_enums() {
  const Section section(embedded::enums);
  std::vector<Enum> all;
  for (const auto& [id, record] : section.root().members()) all.push_back(compile_enum(id, record));
  return all;
}

std::unordered_map<std::string_view, const Enum*> index_by_name() {
  std::unordered_map<std::string_view, const Enum*> index;
  for (const Enum& each : enums()) index[each.full_name] = &each;
  return index;
}

}  // namespace

bool Enum::permits(std::string_view value) const {
  return std::ranges::find(facets, value, &Facet::value) != facets.end();
}

std::span<const Enum> enums() {
  static const auto& all = immortal(read_enums());
  return all;
}

const Enum* enum_by_id(std::string_view id) { return find_sorted(enums(), &Enum::id, id); }

const Enum* enum_by_name(std::string_view full_name) {
  static const auto& index = immortal(index_by_name());
  const auto* found = find_value(index, full_name);
  return found ? *found : nullptr;
}

}  // namespace tavix::schema
