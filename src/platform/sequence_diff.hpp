#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace tavix {

/// A stretch of one sequence that gives way to a stretch of another. At most one of the two is empty.
struct Hunk {
  std::size_t old_start;
  std::size_t old_end;
  std::size_t new_start;
  std::size_t new_end;
};

/// A shortest edit script that turns `old` into `new_`, in order, with at least one kept token between any
/// two hunks. Changes that can slide over equal tokens are joined where they meet, and otherwise lie as late
/// as they can.
///
/// Takes linear space and O(ND) time, where tokens that occur on one side only do not count towards D.
std::vector<Hunk> sequence_diff(std::span<const std::string_view> old,
                                std::span<const std::string_view> new_);

}  // namespace tavix
