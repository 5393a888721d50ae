#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schema/gaps.hpp"
#include "schema/version.hpp"
#include "xml/name.hpp"
#include "xml/node_id.hpp"

namespace tavix::schema {

enum class Category : std::uint8_t { schema, markup_compatibility, semantic, xsd, package };

/// One violation. `expected`, `actual` and `provenance` are JSON text; see `to_json`.
struct Issue {
  std::string rule_id;
  Category category;
  std::optional<NodeId> node;  ///< None when it concerns no element.
  std::string expected;
  std::string actual;
  std::string provenance;
  std::optional<std::string> part_uri;  ///< Only in the report on a package.
};

/// Content that Markup Compatibility took out of the check.
struct SkippedRegion {
  enum class Reason : std::uint8_t { unselected_branches, ignorable_unknown };

  Reason reason;
  NodeId node;
  std::optional<std::string> selected;  ///< The local name of the branch that was taken, if one was.
  std::optional<std::string> part_uri;  ///< Only in the report on a package.
};

/// What only the report on a package says.
struct PackageScope {
  std::vector<std::string> part_uris;  ///< The parts that were analysed.
  /// JSON objects, one for each thing that was unreadable.
  std::vector<std::string> incomplete_dependencies;
};

/// What the checks of a tree, or of a whole package, found and what they had to leave open.
struct Report {
  Version target;
  std::vector<Issue> issues;  ///< In the order found.
  Gaps gaps;
  std::vector<SkippedRegion> skipped_regions;
  std::size_t schema_nodes_checked = 0;
  std::size_t semantic_checks = 0;
  std::size_t xsd_roots_checked = 0;
  std::optional<PackageScope> package;

  /// Adds the report on one part, marking its issues and skipped regions with the part's name.
  void merge(Report part, std::string_view part_uri);

  /// Compact JSON with all keys in ascending order. Issues that name a part name the target
  /// too.
  std::string json() const;
};

/// A name as reports write it: "{namespace}local".
std::string clark_name(const xml::Name& name);

}  // namespace tavix::schema
