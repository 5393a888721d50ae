#pragma once

#include <span>
#include <string_view>

/// The texts that tools/generate_data.py compiles into the module.
namespace tavix::schema::embedded {

/// The sections of the schema model, each as compact JSON with sorted keys.
extern const std::string_view enums;
extern const std::string_view namespaces;
extern const std::string_view parts;
extern const std::string_view semantics;
extern const std::string_view simple_types;

/// One line of JSON for each type, in ascending order of id.
extern const std::string_view types;

/// A line of four words for each line of `types`: the id, the version, "particle" or "plain", and the size of
/// that line. Every first query reads it all, so it is plain text that can be used where it lies.
extern const std::string_view type_directory;

/// Where the model's data came from: a JSON object that reports quote as it is.
extern const std::string_view source;

struct File {
  std::string_view name;
  std::string_view text;
};

/// The 23 XSD files in ascending order of name. Their imports refer to each other by these names.
std::span<const File> xsd_files();

}  // namespace tavix::schema::embedded
