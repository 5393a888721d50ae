#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "package/package_data.hpp"
#include "package/part_names.hpp"
#include "package_schema/catalogue.hpp"

namespace tavix::package_schema {

/// One relationship of a related part. It has a `part_uri`, or a `problem`, or is external.
struct Entry {
  const Relationship* relationship;
  std::string type;                          ///< In its transitional form, even if written in the Strict one.
  const PartType* part_type = nullptr;       ///< Of the target; null when it cannot be told.
  std::optional<std::string_view> part_uri;  ///< The canonical name of the target.
  std::optional<std::string> problem;        ///< Why an internal target is no part.
};

struct RelatedPart {
  bool is_package_root() const noexcept { return uri == package::package_root; }

  std::string_view uri;
  const PartType* type;  ///< As told by the first relationship that reached it; null when it cannot be told.
  std::vector<Entry> entries;
};

/// The package root and every part that its relationships reach, breadth first and each once. The result
/// points into `data`, and ends with the next change to a relationship. It loads no part.
///
/// Throws `Invalid` when a part's type depends on its content type, and it has none.
std::vector<RelatedPart> related_parts(const PackageData& data);

}  // namespace tavix::package_schema
