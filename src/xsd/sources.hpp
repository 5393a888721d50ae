#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/containers.hpp"
#include "xml/name.hpp"

namespace tavix::xsd {

/// What is known of the bundled XSD files without compiling them.
class Sources {
 public:
  Sources();

  /// A schema that imports every file by its bare name, and declares nothing itself.
  const std::string& driver() const noexcept { return driver_; }

  /// Whether a file declares that element at its top level, so that it can be validated by itself.
  bool declares_root(const xml::Name& name) const;

  /// Whether a file has that target namespace and it is not one of Microsoft's extensions.
  bool is_standard(std::string_view uri) const { return contains(standard_namespaces_, uri); }

 private:
  std::string driver_;
  StringMap<StringSet> roots_;  ///< Local names by namespace.
  std::vector<std::string> standard_namespaces_;
};

/// Read on first use and kept for the life of the process. Throws `Invalid` if a file does not parse or
/// refers to one that is not bundled.
const Sources& sources();

}  // namespace tavix::xsd
