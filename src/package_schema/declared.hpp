#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "package/package.hpp"

/// A declared part is the part of a catalogue type that hangs off the main document part: its styles, its
/// footnotes, its settings. `name` is the type's name, such as "FootnotesPart"; an unknown one is `Invalid`.
namespace tavix::package_schema {

/// The canonical name of the one declared part of that type; none when there is no such part. The part is
/// left loaded, and its content type and document element are those of the catalogue.
///
/// Throws `Invalid` when there are several, or the one is external or of another structure, and `Unsupported`
/// when the catalogue does not tell its document element. Takes the part's read lock, so hold no lock on it.
std::optional<std::string> declared_uri(PackageData& data, std::string_view name);

/// `declared_uri`, after creating the part when there is none.
std::string ensure_declared_uri(PackageData& data, std::string_view name);

/// Adds a part of that type beside the main part and relates the two, even if there is one already. It holds
/// an empty document element. Returns its canonical name.
std::string create_declared(PackageData& data, std::string_view name);

/// The same for a package that is not locked yet.
std::optional<Part> declared_part(const Package& package, std::string_view name, bool create);
Part add_declared_part(const Package& package, std::string_view name);

}  // namespace tavix::package_schema
