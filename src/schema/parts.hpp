#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "schema/version.hpp"

namespace tavix::schema {

/// A part type that may hang off another.
struct ChildPart {
  std::string_view name;  ///< a few of these name no part type of the model
  bool has_fixed_content;
  bool may_repeat;
  bool is_required;
};

/// A type of part, or one of the three types of package, which have only a name and children.
struct PartType {
  std::string_view name;  ///< "MainDocumentPart"
  std::optional<std::string_view> relationship_type;
  std::optional<std::string_view> content_type;
  std::optional<std::string_view> target;        ///< the stem of a new part's file name
  std::optional<std::string_view> root;          ///< the root element's complex type: "w:CT_Comments"
  std::optional<std::string_view> root_element;  ///< the root element's local name
  Version version;
  std::vector<ChildPart> children;
};

/// Every part type of the model, in ascending order of name.
std::span<const PartType> part_types();

/// Null if the model has none of exactly that name.
const PartType* find_part_type(std::string_view name);

}  // namespace tavix::schema
