#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "xml/document.hpp"

namespace tavix::definitions {

inline constexpr std::int64_t max_levels = 9;

/// One level of a list. It holds any values; `abstract_numbering` checks them. Distances are in twentieths of
/// a point.
struct Level {
  std::string format;               ///< A value of `w:numFmt`.
  std::optional<std::string> text;  ///< None for a bullet, or the level's number and a full stop.
  std::int64_t start;
  std::optional<std::int64_t> indent;  ///< None for half an inch to each level.
  std::int64_t hanging;
  std::optional<std::int64_t> restart;  ///< The level after which this one starts again.
};

/// A detached `w:abstractNum`, as yet without an id. Throws `Invalid` for levels that Word would not accept.
Document abstract_numbering(std::span<const Level> levels);

}  // namespace tavix::definitions
