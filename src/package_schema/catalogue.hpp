#pragma once

#include <map>
#include <optional>
#include <span>
#include <string_view>

#include "schema/names.hpp"
#include "schema/parts.hpp"

/// Lookups in the part catalogue: the part types of the schema model. Their index is built on first use and
/// lives, unchanged, as long as the process. Any thread may ask at any time.
namespace tavix::package_schema {

using schema::PartType;

/// How parts of one type may hang off a parent.
struct Rule {
  const schema::ChildPart* occurrence;
  const PartType* type;
};

/// By relationship type, in its transitional form.
using Rules = std::map<std::string_view, Rule>;

/// The type of exactly that name, such as "FootnotesPart". Throws `Invalid` when there is none.
const PartType& part_type(std::string_view name);

/// The children that a part of this type may have; none for a part without a type.
const Rules& rules(const PartType* type);

/// The types that a relationship of this type can lead to, whatever its source.
std::span<const PartType* const> types_reached_by(std::string_view relationship_type);

/// The document element that parts of this type must have; none if the catalogue does not settle it.
std::optional<schema::Name> find_part_root(const PartType& type);

/// Like `find_part_root`, but throws `Unsupported` where that gives none.
schema::Name part_root(const PartType& type);

/// The distinct references by which semantic rules read other parts: ".", "..", "FootnotesPart" and the like.
std::span<const std::string_view> semantic_parts();

}  // namespace tavix::package_schema
