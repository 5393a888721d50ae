#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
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
  explicit Shared(std::in_place_t, Args&&... args)
      : address_(reinterpret_cast<char*>(new Block{T(std::forward<Args>(args)...)})) {}

  /// A pointer to the value of `owner` that holds no share and costs no count: it is valid only for as long
  /// as some other pointer keeps the value, which whoever borrows sees to. Its copies share ownership again;
  /// a move passes the loan on, so a borrowed pointer must stay where that other pointer covers it.
  static Shared borrowing(const Shared& owner) noexcept {
    return Shared(reinterpret_cast<char*>(owner.block()) + 1);
  }

  Shared(const Shared& other) noexcept : address_(reinterpret_cast<char*>(other.block())) {
    block()->owners.fetch_add(1, std::memory_order_relaxed);
  }

  Shared(Shared&& other) noexcept : address_(std::exchange(other.address_, nullptr)) {}

  Shared& operator=(Shared other) noexcept {
    std::swap(address_, other.address_);
    return *this;
  }

  ~Shared() {
    if (address_ != nullptr && !is_borrowed() &&
        block()->owners.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      destroy(block());
    }
  }

  const T& operator*() const noexcept { return block()->value; }
  const T* operator->() const noexcept { return &block()->value; }

  /// Whether both point to the very same value.
  friend bool operator==(const Shared& left, const Shared& right) noexcept {
    return left.block() == right.block();
  }

 private:
  struct Block {
    T value;
    std::atomic<std::size_t> owners = 1;
  };

  explicit Shared(char* address) noexcept : address_(address) {}

  bool is_borrowed() const noexcept { return (reinterpret_cast<std::uintptr_t>(address_) & 1) != 0; }
  Block* block() const noexcept { return reinterpret_cast<Block*>(address_ - (is_borrowed() ? 1 : 0)); }

  /// The rare case, kept out of the many places where a node is moved or dropped.
  [[gnu::noinline]] static void destroy(Block* block) noexcept { delete block; }

  /// The block's address, and one more when this pointer borrows it: blocks are aligned, so that is no block.
  char* address_;
};

}  // namespace tavix
