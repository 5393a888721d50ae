#pragma once

#include <cstddef>
#include <new>

/// The large blocks of memory that trees are made of. They are mapped by the module itself and kept for reuse
/// when freed, so that building a tree never walks, or consolidates, what other code left on the shared heap.
/// Any thread may take and give back blocks.
namespace tavix::xml::blocks {

/// Requests of this size or more are served here; smaller ones are better left to the shared heap.
inline constexpr std::size_t smallest = 64 * 1024;

/// The size of the block that a request of `bytes` gets: a power of two, at least `smallest`.
std::size_t rounded(std::size_t bytes) noexcept;

/// A block of `rounded(bytes)` bytes, aligned for any type. Throws `std::bad_alloc`.
void* take(std::size_t bytes);

/// Returns a block that `take(bytes)` gave.
void give_back(void* block, std::size_t bytes) noexcept;

/// A standard allocator that serves large requests from blocks and small ones from the shared heap, for the
/// arrays of a tree that grow by doubling.
template <class T>
struct Allocator {
  using value_type = T;

  Allocator() = default;
  template <class U>
  explicit Allocator(const Allocator<U>& /*other*/) noexcept {}

  T* allocate(std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    return static_cast<T*>(bytes >= smallest ? take(bytes) : ::operator new(bytes));
  }

  void deallocate(T* items, std::size_t count) noexcept {
    const std::size_t bytes = count * sizeof(T);
    if (bytes >= smallest) {
      give_back(items, bytes);
    } else {
      ::operator delete(items, bytes);
    }
  }

  friend bool operator==(Allocator, Allocator) noexcept { return true; }
};

}  // namespace tavix::xml::blocks
