#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace tavix {

/// Positions in a sequence that its owner keeps, found by a key of each element. The table is open addressing
/// at most half full, so that adding and finding cost no allocation and constant time on average: a list of
/// many elements is indexed and searched in linear time.
template <class Key, class Hash = std::hash<Key>>
class KeyedPositions {
 public:
  /// Whether `count` positions fit without growing the table.
  bool has_room_for(std::size_t count) const noexcept { return 2 * count <= slots_.size(); }

  /// How many positions it holds.
  std::size_t size() const noexcept { return size_; }

  /// Empties the index and makes room for `count` positions.
  void reset(std::size_t count) {
    slots_.assign(std::bit_ceil(std::max<std::size_t>(4 * count, 8)), 0);
    size_ = 0;
  }

  /// Adds `position` under `key`. Requires room, and that no position stands under `key` yet.
  void add(const Key& key, std::uint32_t position) noexcept {
    std::size_t slot = first_slot(key);
    while (slots_[slot] != 0) slot = next_slot(slot);
    slots_[slot] = position + 1;
    ++size_;
  }

  /// Removes the position under `key`, where `key_of(position)` gives the key of each position held. False,
  /// and nothing changes, where none stands under `key`.
  template <class KeyOf>
  [[nodiscard]] bool erase(const Key& key, const KeyOf& key_of) noexcept {
    if (slots_.empty()) return false;
    std::size_t hole = first_slot(key);
    while (slots_[hole] != 0 && key_of(slots_[hole] - 1) != key) hole = next_slot(hole);
    if (slots_[hole] == 0) return false;
    // Each later position of the same run moves into the hole unless its own first slot lies after the hole,
    // so that a search from there still passes no free slot before it.
    for (std::size_t slot = next_slot(hole); slots_[slot] != 0; slot = next_slot(slot)) {
      const std::size_t from_home = (slot - first_slot(key_of(slots_[slot] - 1))) & (slots_.size() - 1);
      if (from_home >= ((slot - hole) & (slots_.size() - 1))) {
        slots_[hole] = slots_[slot];
        hole = slot;
      }
    }
    slots_[hole] = 0;
    --size_;
    return true;
  }

  /// The position under `key`, where `key_of(position)` gives the key of each position added, or none.
  template <class KeyOf>
  std::optional<std::uint32_t> find(const Key& key, const KeyOf& key_of) const noexcept {
    if (slots_.empty()) return std::nullopt;
    for (std::size_t slot = first_slot(key); slots_[slot] != 0; slot = next_slot(slot)) {
      if (key_of(slots_[slot] - 1) == key) return slots_[slot] - 1;
    }
    return std::nullopt;
  }

 private:
  std::size_t first_slot(const Key& key) const noexcept { return Hash{}(key) & (slots_.size() - 1); }
  std::size_t next_slot(std::size_t slot) const noexcept { return (slot + 1) & (slots_.size() - 1); }

  std::vector<std::uint32_t> slots_;  ///< A position plus one, or 0 for a free slot.
  std::size_t size_ = 0;
};

/// Positions found by a name.
using PositionIndex = KeyedPositions<std::string_view>;

}  // namespace tavix
