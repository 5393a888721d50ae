#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "xml/arena.hpp"
#include "xml/node_id.hpp"

namespace tavix::xml {

/// A vector of node ids in two words, with room for two ids in place: most elements have no more children
/// than that, and so need no allocation. A longer list lies in the arena of its tree, which every change that
/// can grow it is handed; the tree gives it back with `release_to` before it drops it.
class ChildList {
 public:
  ChildList() = default;

  ChildList(ChildList&& other) noexcept
      : storage_(other.storage_),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, local_capacity)) {}

  ChildList& operator=(ChildList other) noexcept {
    std::swap(storage_, other.storage_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }

  std::span<NodeId> ids() noexcept { return {data(), size_}; }
  std::span<const NodeId> ids() const noexcept {
    return {is_spilled() ? storage_.spilled : storage_.local.data(), size_};
  }

  void push_back(NodeId id, Arena& arena) {
    reserve(size_ + 1, arena);
    data()[size_++] = id;
  }

  /// Requires that `added` lies outside this list.
  void insert(std::size_t index, std::span<const NodeId> added, Arena& arena) {
    reserve(size_ + added.size(), arena);
    std::copy_backward(data() + index, data() + size_, data() + size_ + added.size());
    std::ranges::copy(added, data() + index);
    size_ += static_cast<std::uint32_t>(added.size());
  }

  void erase(std::size_t index) noexcept { erase(index, 1); }

  /// Puts back a child that `erase` took out of `index`. A list never gives room back, so it has room still.
  void put_back(std::size_t index, NodeId id) noexcept {
    std::copy_backward(data() + index, data() + size_, data() + size_ + 1);
    data()[index] = id;
    ++size_;
  }

  void erase(std::size_t index, std::size_t count) noexcept {
    std::copy(data() + index + count, data() + size_, data() + index);
    size_ -= static_cast<std::uint32_t>(count);
  }

  template <class Predicate>
  void erase_if(Predicate predicate) {
    size_ -= static_cast<std::uint32_t>(std::ranges::remove_if(ids(), predicate).size());
  }

  void reserve(std::size_t needed, Arena& arena) {
    if (needed > capacity_) grow(std::max<std::size_t>(needed, 2 * capacity_ + local_capacity), arena);
  }

  void release_to(Arena& arena) noexcept {
    if (is_spilled()) arena.release_array(storage_.spilled, capacity_);
    *this = ChildList();
  }

 private:
  static constexpr std::uint32_t local_capacity = 2;

  bool is_spilled() const noexcept { return capacity_ > local_capacity; }
  NodeId* data() noexcept { return is_spilled() ? storage_.spilled : storage_.local.data(); }

  void grow(std::size_t capacity, Arena& arena) {
    auto* block = arena.allocate_array<NodeId>(capacity);
    std::ranges::copy(ids(), block);
    if (is_spilled()) arena.release_array(storage_.spilled, capacity_);
    storage_.spilled = block;
    capacity_ = static_cast<std::uint32_t>(capacity);
  }

  union Storage {
    std::array<NodeId, local_capacity> local;
    NodeId* spilled;
  };

  Storage storage_{};
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = local_capacity;
};

}  // namespace tavix::xml
