#pragma once

#include <bitset>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace tavix {

/// The integer that `text` spells: an optional "+" (or "-" for a signed type), then digits and nothing else,
/// not even white space. None when it is anything else or does not fit `T`.
template <std::integral T>
std::optional<T> parse_integer(std::string_view text, int base = 10) noexcept {
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  const char* const end = text.data() + text.size();
  T value{};
  const auto [stop, failure] = std::from_chars(text.data(), end, value, base);
  if (failure != std::errc{} || stop != end) return std::nullopt;
  return value;
}

/// Hands out the smallest free ids from a starting value upwards, in amortised constant time.
class IdAllocator {
 public:
  explicit IdAllocator(std::int64_t first) : cursor_(first) {}

  /// Marks `id` as in use. Returns whether it was free.
  bool take(std::int64_t id) {
    if (!is_small(id)) return others_.insert(id).second;
    const bool was_free = !small_[id];
    small_[id] = true;
    return was_free;
  }

  /// Takes the smallest free id at or above the starting value. Callers check it against their own bound.
  std::int64_t draw() {
    while (!take(cursor_)) ++cursor_;
    return cursor_++;
  }

 private:
  bool is_small(std::int64_t id) const noexcept { return static_cast<std::uint64_t>(id) < small_.size(); }

  std::bitset<16384> small_;  ///< Most ids are small, and are marked without allocating.
  std::unordered_set<std::int64_t> others_;
  std::int64_t cursor_;
};

}  // namespace tavix
