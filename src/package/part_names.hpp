#pragma once

#include <optional>
#include <string>
#include <string_view>

/// What a part name is, and how relationships name parts. These functions see texts only: they look nothing
/// up, decode no percent-escape and change no letter's case. Every refusal is `Invalid`.
namespace tavix::package {

/// The package itself, as the source of relationships.
inline constexpr std::string_view package_root = "/";
inline constexpr std::string_view content_types_uri = "/[Content_Types].xml";

/// Checks that `uri` is a part name, safe to use as a path and with no second spelling but in letter case.
void part_uri(std::string_view uri);

/// A part name up to its last "/": "/word" for "/word/document.xml", nothing for a part at the top level.
constexpr std::string_view folder_of(std::string_view uri) noexcept { return uri.substr(0, uri.rfind('/')); }

/// The name of the relationship part of `source`, which is a part name or the package root.
std::string rels_uri(std::string_view source);

/// The source whose relationship part is called `name`; none for any other kind of name.
std::optional<std::string> rels_source(std::string_view name);

/// Whether `name` is that of the content-types part or of a relationship part.
bool is_metadata(std::string_view name);

/// Whether `name` lies in the folder of digital signatures.
bool is_signature_part(std::string_view name);

/// The part name that the target of an internal relationship of `source` stands for. Refuses a target that
/// leaves the package or names its metadata.
std::string resolve_target(std::string_view source, std::string_view target);

}  // namespace tavix::package
