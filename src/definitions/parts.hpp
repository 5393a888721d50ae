#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "package/package.hpp"
#include "text/word.hpp"
#include "xml/xml.hpp"

/// The trees of the parts that hang off the main document, by their type in the part catalogue. A
/// function that is given a `Package` takes its mutex, so the caller holds no lock.
namespace tavix::definitions {

inline constexpr std::string_view styles_part = "StyleDefinitionsPart";
inline constexpr std::string_view numbering_part = "NumberingDefinitionsPart";

/// None when the package has no such part.
std::optional<Xml> part_xml(PackageData& data, std::string_view part_type);
std::optional<Xml> part_xml(const Package& package, std::string_view part_type);

/// Creates the part when the package has none.
Xml ensure_part_xml(const Package& package, std::string_view part_type);

/// A `Handle{package, tree, id}` for each `w:` child of that name of the part's root, in document order.
template <class Handle>
std::vector<Handle> handles_in(const Package& package, std::string_view part_type, std::string_view name) {
  std::vector<Handle> handles;
  if (const std::optional<Xml> part = part_xml(package, part_type)) {
    const xml::XmlRead doc = part->read();
    for (const NodeId id : text::children_named(*doc, doc->root(), name)) {
      handles.push_back({package, *part, id});
    }
  }
  return handles;
}

}  // namespace tavix::definitions
