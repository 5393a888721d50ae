#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "xml/arena.hpp"

namespace tavix::xml {

/// A vector in 16 bytes, for the lists of a node: its items lie in the arena of the tree that holds it, or on
/// the heap for a list made elsewhere or grown by an edit.
///
/// A copy is complete in itself and owns its items, so it can go into any tree. A list in an arena never
/// leaves its tree: the tree moves it only among its own nodes, and gives it back before it drops it.
template <class T>
class ArenaVector {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  ArenaVector() = default;
  ArenaVector(std::initializer_list<T> items) { assign(items); }
  ArenaVector(const ArenaVector& other) { assign(other); }
  ArenaVector(ArenaVector&& other) noexcept
      : items_(std::exchange(other.items_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  ArenaVector& operator=(ArenaVector other) noexcept {
    std::swap(items_, other.items_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~ArenaVector() { destroy(); }

  /// An empty list with room for `capacity` items in `arena`, to be filled with `emplace_back`.
  static ArenaVector in(Arena& arena, std::size_t capacity) {
    ArenaVector made;
    if (capacity == 0) return made;
    made.items_ = arena.allocate_array<T>(capacity);
    made.capacity_ = static_cast<std::uint32_t>(capacity) | in_arena;
    return made;
  }

  /// A copy of `items` in `arena`.
  template <class Copy>
  static ArenaVector copied_in(Arena& arena, std::span<const T> items, Copy copy) {
    ArenaVector made = in(arena, items.size());
    for (const T& item : items) made.emplace_back(copy(item));
    return made;
  }

  T* begin() noexcept { return items_; }
  T* end() noexcept { return items_ + size_; }
  const T* begin() const noexcept { return items_; }
  const T* end() const noexcept { return items_ + size_; }
  T* data() noexcept { return items_; }
  const T* data() const noexcept { return items_; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  T& operator[](std::size_t index) noexcept { return items_[index]; }
  const T& operator[](std::size_t index) const noexcept { return items_[index]; }
  T& front() noexcept { return items_[0]; }
  const T& front() const noexcept { return items_[0]; }
  T& back() noexcept { return items_[size_ - 1]; }
  const T& back() const noexcept { return items_[size_ - 1]; }

  /// Appends, with room already there when the list was made `in` an arena for this many items.
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == capacity()) reallocate(std::max<std::size_t>(4, std::size_t{2} * size_));
    T* made = new (items_ + size_) T(std::forward<Args>(args)...);
    ++size_;
    return *made;
  }
  void push_back(T item) { emplace_back(std::move(item)); }

  T* erase(const T* position) {
    const std::size_t index = position - items_;
    std::move(items_ + index + 1, items_ + size_, items_ + index);
    std::destroy_at(items_ + --size_);
    return items_ + index;
  }

  template <class Predicate>
  friend std::size_t erase_if(ArenaVector& list, Predicate predicate) {
    T* kept = std::remove_if(list.begin(), list.end(), predicate);
    const auto removed = static_cast<std::size_t>(list.end() - kept);
    std::destroy(kept, list.end());
    list.size_ -= static_cast<std::uint32_t>(removed);
    return removed;
  }

  void clear() noexcept {
    std::destroy(begin(), end());
    size_ = 0;
  }

  /// Gives what lies in `arena` back to it, leaving this empty. Requires that any arena piece is from
  /// `arena`.
  void release_to(Arena& arena) noexcept {
    if (!is_in_arena()) return;
    std::destroy(begin(), end());
    arena.release_array(items_, capacity());
    items_ = nullptr;
    size_ = capacity_ = 0;
  }

  friend bool operator==(const ArenaVector& left, const ArenaVector& right) {
    return std::ranges::equal(left, right);
  }

 private:
  void assign(std::span<const T> items) {
    reallocate(items.size());
    for (const T& item : items) emplace_back(item);
  }

  void reallocate(std::size_t capacity) {
    if (capacity == 0) return;
    T* moved = std::allocator<T>().allocate(capacity);
    std::uninitialized_move(begin(), end(), moved);
    const std::uint32_t size = size_;
    destroy();
    items_ = moved;
    size_ = size;
    capacity_ = static_cast<std::uint32_t>(capacity);
  }

  /// Leaves the items of an arena for the arena to reclaim.
  void destroy() noexcept {
    std::destroy(begin(), end());
    if (!is_in_arena() && items_ != nullptr) std::allocator<T>().deallocate(items_, capacity());
    items_ = nullptr;
    size_ = capacity_ = 0;
  }

  static constexpr std::uint32_t in_arena = 0x8000'0000;

  std::size_t capacity() const noexcept { return capacity_ & ~in_arena; }
  bool is_in_arena() const noexcept { return (capacity_ & in_arena) != 0; }

  T* items_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;  ///< With the flag `in_arena`.
};

}  // namespace tavix::xml
