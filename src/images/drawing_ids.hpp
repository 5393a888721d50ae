#pragma once

#include <cstdint>

#include "package/package_data.hpp"

/// The ids of new pictures come from the package's counter `next_drawing_id`, which is 0 until the first is
/// taken. A drawing that was handed out need not stand in a story yet, so whoever else gives out drawing ids
/// while the counter runs starts at the counter, and then calls `skip_drawing_ids_through`.
namespace tavix::images {

/// Takes the next id. The first is one above the largest `wp:docPr` id of the story parts, which it reads
/// under their locks. Throws `Invalid` when the ids have run out.
std::uint32_t take_drawing_id(PackageData& data);

/// Keeps `take_drawing_id` from giving out `last` or any id below it. Requires those ids to be, or to be
/// about to be, in the stories: before the first picture it leaves them to be found there.
void skip_drawing_ids_through(PackageData& data, std::int64_t last) noexcept;

/// The smallest id that `take_drawing_id` has not given out; 1 before the first picture, when the stories
/// alone hold the ids in use.
std::uint64_t first_untaken_drawing_id(const PackageData& data) noexcept;

}  // namespace tavix::images
