#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "package/package.hpp"

/// The footnotes part, and the notes in it.
namespace tavix::footnotes {

/// The kind of a note that is neither a separator nor a notice, and of one that names no kind.
inline constexpr std::string_view regular = "normal";

/// The part, after adding the separator notes that it lacks. None when the package has no such part.
std::optional<Xml> find_part(const Package& package);

/// `find_part`, after creating the part when there is none.
Xml ensure_part(const Package& package);

/// The notes whose `w:type` is `kind`, in document order.
std::vector<NodeId> notes_of_kind(const Document& doc, std::string_view kind);

/// One more than the largest number in use, and at least 1. Throws `Invalid` when that would overflow.
std::int64_t next_number(const Document& doc);

/// Refuses, changing nothing, when the package's part has no number or no place for one more note.
void check_room_for_note(const Package& package);

}  // namespace tavix::footnotes
