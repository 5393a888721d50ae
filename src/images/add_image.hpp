#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "package/package.hpp"

namespace tavix::images {

/// Stores an image as a new media part, relates `part` to it, and returns a tree of its own with the
/// `w:drawing` that shows it, for the caller to copy into a run of that part.
///
/// What is not given is taken from the header of a PNG, JPEG or GIF image; `width` and `height` are in EMUs.
/// A refused call may have used up a drawing id; when only the relationship is refused, the media part stays.
Xml add_image(const Part& part, const Bytes& image, std::optional<std::string_view> content_type,
              std::optional<std::int64_t> width, std::optional<std::int64_t> height,
              std::string_view description);

}  // namespace tavix::images
