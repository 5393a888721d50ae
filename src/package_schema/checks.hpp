#pragma once

#include <span>
#include <string_view>
#include <unordered_map>

#include "package_schema/related_parts.hpp"
#include "schema/report.hpp"

namespace tavix::package_schema {

/// Loaded parts by their canonical names.
using Trees = std::unordered_map<std::string_view, Xml>;

struct Findings {
  schema::Report report;
  Trees scope;  ///< The XML parts that are fit to be analysed.
  /// Whether all could be read and had the content type it should, so that a part outside the scope is one
  /// that the package does not have.
  bool complete_dependencies = false;
};

/// Checks a package against the part catalogue: first the relationships of each of its related `parts`, then
/// that each XML part parses and has its document element, then that every other archive entry reads back.
/// The parts in the scope are left loaded.
Findings check_package(PackageData& data, std::span<const RelatedPart> parts, schema::Version target);

}  // namespace tavix::package_schema
