#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/bytes.hpp"

namespace tavix::images {

/// The size of an image in one direction.
struct Axis {
  static constexpr std::uint32_t default_dots_per_inch = 96;

  std::uint32_t pixels = 0;
  std::uint32_t dots_per_inch = default_dots_per_inch;  ///< Never 0.
};

/// What the header of an image says.
struct ImageInfo {
  std::string_view content_type;
  Axis x;
  Axis y;
};

/// Reads the header of a PNG, JPEG or GIF image. None for any other data, or when the header is cut short.
std::optional<ImageInfo> sniff(ByteView data) noexcept;

}  // namespace tavix::images
