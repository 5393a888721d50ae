#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "compare/keys.hpp"
#include "package/package_data.hpp"

namespace tavix::compare {

/// Everything in a package that tracked changes in its body cannot express, and that must so be the same on
/// both sides. Document properties and the targets of hyperlinks are free to differ.
struct Dependencies {
  struct Payload {
    std::string content_type;
    std::string content;  ///< The key of an XML part, the bytes of any other.

    bool operator==(const Payload&) const = default;
  };

  /// The id, type, target and mode of a relationship.
  using Relation = std::tuple<std::string, std::string, std::string, TargetMode>;

  std::map<std::string, Payload> parts;                        ///< All but the main part.
  std::map<std::string, std::vector<Relation>> relationships;  ///< Sorted, by their source.

  bool operator==(const Dependencies&) const = default;
};

/// Loads the XML parts that it reads.
Dependencies dependencies(PackageData& package, Keys& keys);

}  // namespace tavix::compare
