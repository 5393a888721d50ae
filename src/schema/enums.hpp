#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace tavix::schema {

/// One permitted value of an enumeration.
struct Facet {
  std::string_view name;  ///< "Left"; may be empty
  std::string_view value;
};

struct Enum {
  std::string_view id;         ///< the simple type: "w:ST_Jc"
  std::string_view name;       ///< "JustificationValues"
  std::string_view full_name;  ///< the name with its class namespace, by which value types refer to it
  std::vector<Facet> facets;
  bool has_versioned_facets;

  /// Whether `value` is exactly that of a facet, whatever the facet's version.
  bool permits(std::string_view value) const;
};

/// Every enumeration of the model, in ascending order of id.
std::span<const Enum> enums();

/// Null if the model has none of that id or full name.
const Enum* enum_by_id(std::string_view id);
const Enum* enum_by_name(std::string_view full_name);

}  // namespace tavix::schema
