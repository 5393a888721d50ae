#pragma once

#include <cstddef>

#include "platform/bytes.hpp"
#include "platform/error.hpp"

/// The bounds of a package, on the way in and on the way out.
namespace tavix::package {

inline constexpr std::size_t max_archive_bytes = 512 * mebibyte;
inline constexpr std::size_t max_entries = 10'000;
/// Of one part, and of all together, uncompressed.
inline constexpr std::size_t max_part_bytes = 256 * mebibyte;
inline constexpr std::size_t max_total_bytes = 1024 * mebibyte;
/// Of the content-types part and of each relationship part.
inline constexpr std::size_t max_metadata_bytes = 8 * mebibyte;
inline constexpr std::size_t max_metadata_depth = 129;

inline void check_part_size(std::size_t bytes) {
  if (bytes > max_part_bytes) throw Error::invalid("Part exceeds the 256 MiB limit");
}

inline void check_metadata_size(std::size_t bytes) {
  if (bytes > max_metadata_bytes) throw Error::invalid("OPC metadata exceeds the 8 MiB limit");
}

}  // namespace tavix::package
