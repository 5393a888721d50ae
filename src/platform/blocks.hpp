#pragma once

#include <cstddef>
#include <new>

/// Large blocks of memory, for trees and the bytes they are read from. They are mapped by the module itself
/// and kept for reuse when freed, so that building a tree never walks, or consolidates, what other code left
/// on the shared heap. Any thread may take and give back blocks.
namespace tavix::blocks {

/// The size of the smallest block.
inline constexpr std::size_t smallest = std::size_t{64} * 1024;

/// glibc consolidates all its freed small blocks on any request of this size or more, which costs in
/// proportion to what other code has freed. Work that must not pay for that takes such requests from blocks.
inline constexpr std::size_t consolidating_request = 1024;

/// The size of the block that a request of `bytes` gets: a power of two, at least 1 KiB. Those smaller than
/// `smallest` are cut from larger blocks.
std::size_t rounded(std::size_t bytes) noexcept;

/// A block of `rounded(bytes)` bytes, aligned for any type. Throws `std::bad_alloc`.
void* take(std::size_t bytes);

/// Returns a block that `take(bytes)` gave.
void give_back(void* block, std::size_t bytes) noexcept;

/// A standard allocator that serves requests from blocks unless they are too small to make the shared heap
/// consolidate, for the arrays of a tree and of its parse.
template <class T>
struct Allocator {
  using value_type = T;

  Allocator() = default;
  template <class U>
  explicit Allocator(const Allocator<U>& /*other*/) noexcept {}

  T* allocate(std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    return static_cast<T*>(bytes >= consolidating_request ? take(bytes) : ::operator new(bytes));
  }

  void deallocate(T* items, std::size_t count) noexcept {
    const std::size_t bytes = count * sizeof(T);
    if (bytes >= consolidating_request) {
      give_back(items, bytes);
    } else {
      ::operator delete(items, bytes);
    }
  }

  friend bool operator==(Allocator, Allocator) noexcept { return true; }
};

}  // namespace tavix::blocks
