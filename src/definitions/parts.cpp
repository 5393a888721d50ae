#include "definitions/parts.hpp"

#include <string>

#include "package_schema/declared.hpp"

namespace tavix::definitions {

std::optional<Xml> part_xml(PackageData& data, std::string_view part_type) {
  const std::optional<std::string> uri = package_schema::declared_uri(data, part_type);
  if (!uri) return std::nullopt;
  return data.load_xml(*uri);
}

std::optional<Xml> part_xml(const Package& package, std::string_view part_type) {
  return package.lock([&](PackageData& data) { return part_xml(data, part_type); });
}

Xml ensure_part_xml(const Package& package, std::string_view part_type) {
  return package.lock(
      [&](PackageData& data) { return data.load_xml(package_schema::ensure_declared_uri(data, part_type)); });
}

}  // namespace tavix::definitions
