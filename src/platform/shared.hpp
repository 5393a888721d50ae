#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

namespace tavix {

/// A pointer that shares ownership of an immutable value, safely across threads. It is one word wide, half a
/// `std::shared_ptr`, for the values that every node of a tree refers to. Null only when moved from.
///
/// Keep a constant that holds one `thread_local`: were it `static`, all threads would contend for its count.
template <class T>
class Shared {
 public:
  template <class... Args>
  explicit Shared(std::in_place_t, Args&&... args) : block_(new Block{T(std::forward<Args>(args)...)}) {}

  Shared(const Shared& other) noexcept : block_(other.block_) {
    block_->owners.fetch_add(1, std::memory_order_relaxed);
  }

  Shared(Shared&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}

  Shared& operator=(Shared other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }

  ~Shared() {
    if (block_ != nullptr && block_->owners.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(block_);
  }

  const T& operator*() const noexcept { return block_->value; }
  const T* operator->() const noexcept { return &block_->value; }

  /// Whether both point to the very same value.
  friend bool operator==(const Shared&, const Shared&) = default;

 private:
  struct Block {
    T value;
    std::atomic<std::size_t> owners = 1;
  };

  /// The rare case, kept out of the many places where a node is moved or dropped.
  [[gnu::noinline]] static void destroy(Block* block) noexcept { delete block; }

  Block* block_;
};

}  // namespace tavix
