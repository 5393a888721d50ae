#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <random>
#include <ranges>

#include "platform/error.hpp"

namespace tavix::fuzz {

/// Arbitrary decisions, the same for the same seed on every platform.
class Choices {
 public:
  explicit Choices(std::uint32_t seed) : engine_(seed) {}

  std::uint32_t any() { return static_cast<std::uint32_t>(engine_()); }
  std::size_t up_to(std::size_t most) { return any() % (most + 1); }
  bool one_in(std::size_t count) { return up_to(count - 1) == 0; }

  /// Throws `Missing` when there is nothing to pick, which ends the caller's work as any refusal does.
  template <std::ranges::forward_range Items>
    requires std::ranges::sized_range<Items>
  std::ranges::range_value_t<Items> pick(const Items& items) {
    if (std::ranges::empty(items)) throw Error::missing("Nothing to pick from");
    const auto chosen =
        static_cast<std::ranges::range_difference_t<Items>>(up_to(std::ranges::size(items) - 1));
    return *std::ranges::next(std::ranges::begin(items), chosen);
  }

  template <class Item>
  Item pick(std::initializer_list<Item> items) {
    return pick<std::initializer_list<Item>>(items);
  }

 private:
  std::minstd_rand engine_;
};

}  // namespace tavix::fuzz
