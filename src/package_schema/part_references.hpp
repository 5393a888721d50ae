#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "package_schema/related_parts.hpp"

namespace tavix::package_schema {

/// Finds the parts that semantic rules refer to. A reference is "." for the part itself, ".." for the first
/// part that leads to it, or a path of type names from the part or, after a leading "/", from the root.
class PartReferences {
 public:
  /// Requires the result of `related_parts`, which must outlive this.
  explicit PartReferences(std::span<const RelatedPart> parts);

  /// The canonical name of the part that `reference` stands for in the part `uri`; none when there is none.
  std::optional<std::string_view> resolve(std::string_view uri, std::string_view reference) const;

 private:
  struct Links {
    std::optional<std::string_view> parent;
    /// Where the first relationship to each type of part leads, by the name of the type.
    std::unordered_map<std::string_view, std::optional<std::string_view>> children;
  };

  std::optional<std::string_view> child(std::string_view uri, std::string_view type_name) const;

  std::unordered_map<std::string_view, Links> links_;
};

}  // namespace tavix::package_schema
