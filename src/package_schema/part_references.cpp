#include "package_schema/part_references.hpp"

#include <ranges>

#include "package/part_names.hpp"
#include "platform/containers.hpp"

namespace tavix::package_schema {

PartReferences::PartReferences(std::span<const RelatedPart> parts) {
  for (const RelatedPart& part : parts) {
    Links& links = links_[part.uri];
    for (const Entry& entry : part.entries) {
      if (entry.part_type != nullptr) links.children.try_emplace(entry.part_type->name, entry.part_uri);
      if (!entry.part_uri || part.is_package_root()) continue;
      if (auto& parent = links_[*entry.part_uri].parent; !parent) parent = part.uri;
    }
  }
}

std::optional<std::string_view> PartReferences::resolve(std::string_view uri,
                                                        std::string_view reference) const {
  if (reference == ".") return uri;
  if (reference == "..") return links_.at(uri).parent;

  std::optional<std::string_view> reached = reference.starts_with('/') ? package::package_root : uri;
  for (const auto step : std::views::split(reference, '/')) {
    if (reached && !step.empty()) reached = child(*reached, std::string_view(step.begin(), step.end()));
  }
  return reached;
}

std::optional<std::string_view> PartReferences::child(std::string_view uri,
                                                      std::string_view type_name) const {
  const auto* target = find_value(links_.at(uri).children, type_name);
  return target != nullptr ? *target : std::nullopt;
}

}  // namespace tavix::package_schema
