#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "definitions/additions.hpp"

/// The footnotes part, and the notes in it.
namespace tavix::footnotes {

inline constexpr std::string_view part_type = "FootnotesPart";

/// The part, after adding the separator notes that it lacks. None when the package has no such part.
std::optional<Xml> find_part(PackageData& data);

/// Plans the separator notes that the part lacks, and returns the number for a note that follows them: one
/// more than the largest in use, and at least 1. Throws `Invalid` when that would overflow.
std::int64_t plan_part(PackageData& data, definitions::Additions& additions);

/// The notes that are neither separators nor notices, in document order.
std::vector<NodeId> regular_notes(const Document& doc);

}  // namespace tavix::footnotes
