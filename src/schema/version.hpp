#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavix::schema {

/// The ladder of Office versions. A later one compares greater, and a thing applies from its version on.
enum class Version : std::uint8_t {
  office2007,
  office2010,
  office2013,
  office2016,
  office2019,
  office2021,
  microsoft365
};

inline constexpr std::size_t version_count = 7;

/// The version with exactly this name. The empty text, which stands for an absent version, is the first.
std::optional<Version> rank(std::string_view name);

/// The version that a caller names as a validation target. Throws `Invalid` for any other or empty text.
Version check_target(std::string_view target);

/// "Office2007" to "Microsoft365".
std::string_view name_of(Version version);

}  // namespace tavix::schema
