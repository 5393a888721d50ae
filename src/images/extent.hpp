#pragma once

#include <cstdint>
#include <optional>

#include "images/sniff.hpp"

namespace tavix::images {

/// A size on the page, in English Metric Units: 914,400 to the inch.
struct Extent {
  std::int64_t width;
  std::int64_t height;
};

/// The size at which to show an image: as given, else in proportion to the one side given, else its own.
/// Throws `Invalid` when a side is not given and cannot be told, is not positive, or is longer than a
/// drawing can be.
Extent extent_of(const std::optional<ImageInfo>& image, std::optional<std::int64_t> width,
                 std::optional<std::int64_t> height);

}  // namespace tavix::images
