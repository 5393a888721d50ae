#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "package/package.hpp"

namespace tavix::properties {

/// The sixteen core properties of a package, such as "title" and "modified", as plain text that is checked
/// against no type. Every call looks their part up afresh.
///
/// A name that is none of the sixteen is `Missing`. A property that occurs twice, and a part that is
/// ambiguous, external or of another structure, are `Invalid`.
struct Properties {
  /// Throws `Missing` when the property is not set.
  std::string get(std::string_view name) const;

  /// Creates the part when there is none, unless the name or the value is refused.
  void set(std::string_view name, std::string_view value) const;

  /// Throws `Missing` when the property is not set.
  void remove(std::string_view name) const;

  /// The properties that are set, in document order.
  std::vector<std::string> keys() const;

  Package package;
};

}  // namespace tavix::properties
