#include "compare/dependencies.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "package/part_names.hpp"
#include "platform/ascii.hpp"

namespace tavix::compare {
namespace {

/// The parts that say who saved a document and when, and how long it was then.
constexpr std::array property_content_types = {package::core_properties_content_type,
                                               package::extended_properties_content_type};
constexpr std::array property_relationship_types = {package::core_properties_type,
                                                    package::extended_properties_type};

constexpr auto save_history = std::to_array<std::string_view>({"rsids"});

/// Whether a part describes the others: the content types, or the relationships of a source, which are
/// compared record by record. Any other part whose name ends in ".rels" is compared like every part.
bool describes_package(std::string_view part) {
  return ascii::equal_ignoring_case(part, package::content_types_uri) ||
         package::rels_source(part).has_value();
}

std::string content(PackageData& package, std::string_view part, std::string_view content_type, Keys& keys) {
  if (!content_type.ends_with("xml")) return std::string(package.data(part).view());
  const xml::XmlRead doc = package.load_xml(part).read();
  return keys.key(*doc, doc->root(),
                  {.skip = doc->is(doc->root(), ns::w, "settings") ? save_history : Skip()});
}

std::vector<Dependencies::Relation> relations(const PackageData& package, std::string_view source) {
  // No markup refers to a relationship of the package itself, so its id means nothing.
  const bool of_package = source == package::package_root;
  std::vector<Dependencies::Relation> found;
  for (const Relationship& item : package.relationships(source)) {
    if (is_hyperlink(item) || (of_package && contains(property_relationship_types, item.type))) continue;
    found.emplace_back(of_package ? "" : item.id, item.type,
                       item.is_external() ? item.target : package.relationship_target(source, item.target),
                       item.target_mode);
  }
  std::ranges::sort(found);
  return found;
}

}  // namespace

Dependencies dependencies(PackageData& package, Keys& keys) {
  Dependencies found;
  found.relationships.emplace(package::package_root, relations(package, package::package_root));
  for (const std::string& part : package.part_names()) {
    if (describes_package(part)) continue;
    const std::string content_type = package.content_type(part);
    if (contains(property_content_types, content_type)) continue;
    if (part != package.main()) {
      found.parts[part] = {content_type, content(package, part, content_type, keys)};
    }
    found.relationships.emplace(part, relations(package, part));
  }
  return found;
}

}  // namespace tavix::compare
