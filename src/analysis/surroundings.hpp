#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "xml/xml.hpp"

namespace tavix::analysis {

/// Trees of other parts, each under the name by which semantic rules ask for it: "FootnotesPart".
using Dependencies = std::map<std::string, Xml, std::less<>>;

/// The type of each relationship of a part, by its id.
using Relationships = std::map<std::string, std::string, std::less<>>;

/// What a caller knows of the package around the analysed tree.
struct Surroundings {
  Dependencies dependencies;
  std::optional<Relationships> relationships;  ///< None when they are unknown.
  /// Whether a part that is not among the dependencies does not exist, so that a reference into it is broken.
  bool complete_dependencies = false;
};

}  // namespace tavix::analysis
