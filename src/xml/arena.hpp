#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace tavix::xml {

/// The memory of one tree's small pieces: attribute lists, texts and child lists. It comes from large blocks
/// that the arena releases together when it dies, so that dropping a tree costs a handful of releases.
/// Pieces that an edit frees are kept by size and given out again, so a long edit session reuses them.
///
/// Not synchronised: a tree allocates only under its exclusive lock.
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena(Arena&& other) noexcept { swap(other); }
  Arena& operator=(Arena other) noexcept {
    swap(other);
    return *this;
  }
  ~Arena();

  /// `bytes` (nonzero) of memory aligned to 8, valid until the arena dies or the piece is released.
  void* allocate(std::size_t bytes);

  template <class T>
  T* allocate_array(std::size_t count) {
    static_assert(alignof(T) <= 8);
    return static_cast<T*>(allocate(count * sizeof(T)));
  }

  /// Gives back a piece that `allocate(bytes)` returned, for reuse.
  void release(void* piece, std::size_t bytes) noexcept;

  template <class T>
  void release_array(T* items, std::size_t count) noexcept {
    release(items, count * sizeof(T));
  }

 private:
  struct Block {
    void* start;
    std::size_t size;
  };
  struct FreePiece {
    FreePiece* next;
  };

  static constexpr std::size_t granule = 8;
  /// Larger pieces are not reused: edits free them rarely, and they are left until the arena dies.
  static constexpr std::size_t largest_reused = 512;

  static std::size_t class_of(std::size_t bytes) noexcept { return (bytes + granule - 1) / granule; }

  void* allocate_fresh(std::size_t bytes);
  void swap(Arena& other) noexcept;

  char* cursor_ = nullptr;
  char* end_ = nullptr;
  std::size_t next_block_ = 0;
  std::vector<Block> blocks_;
  std::array<FreePiece*, largest_reused / granule + 1> free_{};
};

}  // namespace tavix::xml
