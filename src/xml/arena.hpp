#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace tavix::xml {

/// The memory of one tree's small pieces: attribute lists, texts and child lists. It comes from large blocks
/// that the arena releases together when it dies, so that dropping a tree costs a handful of releases.
/// Pieces that an edit frees are kept by size and given out again, and a piece with a block of its own goes
/// back with it, so a long edit session does not grow the tree beyond what it holds at its largest.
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

  /// The bytes that a piece of `allocate(bytes)` has room for. A piece may grow into that room, to be
  /// released with the size it then has.
  static std::size_t room(std::size_t bytes) noexcept { return rounded(bytes); }

  template <class T>
  void release_array(T* items, std::size_t count) noexcept {
    release(items, count * sizeof(T));
  }

 private:
  struct Block {
    void* start;
    std::size_t size;
    bool own;  ///< Whether it holds one piece only, which it starts with.
  };
  struct FreePiece {
    FreePiece* next;
  };

  /// Pieces up to `exact_sizes` bytes are kept by their size in granules; larger ones by powers of two.
  static constexpr std::size_t granule = 8;
  static constexpr std::size_t exact_sizes = 512;
  static constexpr std::size_t size_classes = exact_sizes / granule + 1 + 21;

  /// The class of a request of `bytes`, each of whose pieces has `rounded(bytes)` bytes.
  static std::size_t class_of(std::size_t bytes) noexcept;
  static std::size_t rounded(std::size_t bytes) noexcept;

  void* allocate_fresh(std::size_t bytes);
  void swap(Arena& other) noexcept;

  char* cursor_ = nullptr;
  char* end_ = nullptr;
  std::size_t next_block_ = 0;
  std::vector<Block> blocks_;
  std::array<FreePiece*, size_classes> free_{};
};

}  // namespace tavix::xml
