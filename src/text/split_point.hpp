#pragma once

#include <cstddef>

#include "text/selection.hpp"

namespace tavix::text {

/// The child position at which `offset`, the start or the end of `selection`, divides its paragraph. Splits a
/// run if need be, and then brings `projection` up to date.
///
/// Many positions can have one offset, for field code and markers show no text. The one chosen lies inside
/// the fields whose result holds the selection and outside all others, so that the children between the two
/// ends hold only whole fields. Where no field decides, it follows the empty children, but an insertion point
/// precedes a bookmark or comment range that starts there.
///
/// Throws `Unsupported` when there is no such position, without having changed anything.
std::size_t split_point(Document& doc, Projection& projection, const Selection& selection,
                        std::size_t offset);

}  // namespace tavix::text
