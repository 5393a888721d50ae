#include "platform/blocks.hpp"

#include <sys/mman.h>

#include <array>
#include <bit>
#include <cstdint>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace tavix::blocks {
namespace {

/// What the module keeps for reuse at most: enough for the trees of the largest packages, so that opening one
/// after another maps nothing afresh. The system may take kept pages back whenever it runs short of memory.
constexpr std::size_t kept_bytes = std::size_t{256} * 1024 * 1024;
/// Up to this much is kept as it is; beyond, the system may take pages back. Letting it costs a system call
/// in proportion to the block, so the blocks of one large tree stay warm without it.
constexpr std::size_t warm_bytes = std::size_t{96} * 1024 * 1024;

/// Classes from `smallest` up to the largest a tree can ask for.
constexpr std::size_t classes = 16;

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TAVIX_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAVIX_SANITIZED 1
#endif

#ifdef TAVIX_SANITIZED
// The sanitizers watch the shared heap, and would not see blocks that the module maps.
void* map(std::size_t bytes) { return ::operator new(bytes); }
void unmap(void* block, std::size_t bytes) noexcept { ::operator delete(block, bytes); }
void* map_aligned(std::size_t bytes) { return map(bytes); }
void let_go(void* /*block*/, std::size_t /*bytes*/) noexcept {}
constexpr bool keeps_blocks = false;
#else
void* map(std::size_t bytes) {
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}
void unmap(void* block, std::size_t bytes) noexcept { munmap(block, bytes); }
/// A block aligned to its own size: twice as much is mapped, and what lies either side is unmapped.
void* map_aligned(std::size_t bytes) {
  auto* const mapped = static_cast<char*>(map(2 * bytes));
  const std::uintptr_t start = (std::bit_cast<std::uintptr_t>(mapped) + bytes - 1) & ~(bytes - 1);
  auto* const block = std::bit_cast<char*>(start);
  if (block != mapped) unmap(mapped, block - mapped);
  unmap(block + bytes, mapped + bytes - block);
  return block;
}
/// Lets the system reclaim the pages of a kept block when it runs short. Until it does, they stay as warm as
/// they were.
void let_go(void* block, std::size_t bytes) noexcept { madvise(block, bytes, MADV_FREE); }
constexpr bool keeps_blocks = true;
#endif

std::size_t class_of(std::size_t rounded_bytes) noexcept {
  return std::countr_zero(rounded_bytes) - std::countr_zero(smallest);
}

/// Smaller requests get pieces cut from blocks of `smallest` bytes. A block whose pieces are all free again
/// goes back with the others, so that what small trees free is kept only within the same bounds.
constexpr std::size_t smallest_piece = 1024;
constexpr std::size_t piece_classes = 6;  // Up to half a block.

std::size_t piece_class_of(std::size_t rounded_bytes) noexcept {
  return std::countr_zero(rounded_bytes) - std::countr_zero(smallest_piece);
}

struct FreePiece {
  FreePiece* next;
};

/// What is known of a block cut into pieces. Pieces past `carved` have never been handed out, so that a block
/// is touched only as far as it is used. A block with a free piece is listed with the others of its size.
struct PieceBlock {
  char* block;
  FreePiece* free;
  PieceBlock* previous;
  PieceBlock* next;
  std::uint32_t carved;
  std::uint32_t in_use;
};

/// The records of blocks cut into pieces, found from the address of any piece: every block of `smallest`
/// bytes is aligned to its size. A leaf is mapped, and so touched page by page, the first time one of its
/// blocks is cut; leaves are never unmapped. Addresses of 48 bits are covered, as many as Linux hands out
/// unasked.
class PieceDirectory {
 public:
  /// The record of the block at `block`, whose leaf must exist.
  PieceBlock& operator[](const void* block) const noexcept {
    const std::uintptr_t index = std::bit_cast<std::uintptr_t>(block) >> block_bits;
    return (*leaves_[index >> leaf_bits])[index & (leaf_size - 1)];
  }

  /// Makes sure the record of the block at `block` exists. Throws `std::bad_alloc`.
  void prepare(const void* block) {
    const std::uintptr_t index = std::bit_cast<std::uintptr_t>(block) >> block_bits;
    if ((index >> leaf_bits) >= leaves_.size()) throw std::bad_alloc();
    Leaf*& leaf = leaves_[index >> leaf_bits];
    if (leaf == nullptr) leaf = static_cast<Leaf*>(map(sizeof(Leaf)));  // Mapped zeroed: no block is cut yet.
  }

 private:
  static constexpr int block_bits = std::countr_zero(smallest);
  static constexpr int leaf_bits = 20;
  static constexpr std::size_t leaf_size = std::size_t{1} << leaf_bits;
  using Leaf = std::array<PieceBlock, leaf_size>;

  std::array<Leaf*, (std::size_t{1} << (48 - block_bits - leaf_bits))> leaves_{};
};

class Cache {
 public:
  void* take(std::size_t bytes) {
    if (bytes < smallest) return take_piece(bytes);
    if (keeps_blocks && class_of(bytes) < classes) {
      const std::scoped_lock lock(mutex_);
      std::vector<void*>& free = free_[class_of(bytes)];
      if (!free.empty()) {
        void* block = free.back();
        free.pop_back();
        kept_ -= bytes;
        return block;
      }
    }
    // Pieces find their block by its alignment, and any block of this size may be cut into pieces.
    return bytes == smallest ? map_aligned(bytes) : map(bytes);
  }

  void give_back(void* block, std::size_t bytes) noexcept {
    if (bytes < smallest) {
      give_back_piece(block, bytes);
      return;
    }
    if (keeps_blocks && class_of(bytes) < classes) {
      // Before the block is listed, where another thread could take it, and outside the lock.
      if (!stays_warm(bytes)) let_go(block, bytes);
      if (list(block, bytes)) return;
    }
    unmap(block, bytes);
  }

  void* take_piece(std::size_t bytes) {
    if (!keeps_blocks) return map(bytes);
    PieceBlock*& listed = pieces_[piece_class_of(bytes)];
    {
      const std::scoped_lock lock(mutex_);
      if (listed != nullptr) return cut(*listed, listed, bytes);
    }
    auto* const block = static_cast<char*>(take(smallest));
    try {
      const std::scoped_lock lock(mutex_);
      directory_.prepare(block);
    } catch (const std::bad_alloc&) {
      give_back(block, smallest);
      throw;
    }
    const std::scoped_lock lock(mutex_);
    PieceBlock& record = directory_[block];
    record = PieceBlock{block, nullptr, nullptr, nullptr, 0, 0};
    push(record, listed);
    return cut(record, listed, bytes);
  }

  void give_back_piece(void* piece, std::size_t bytes) noexcept {
    if (!keeps_blocks) {
      unmap(piece, bytes);
      return;
    }
    PieceBlock*& listed = pieces_[piece_class_of(bytes)];
    void* const block = std::bit_cast<void*>(std::bit_cast<std::uintptr_t>(piece) & ~(smallest - 1));
    {
      const std::scoped_lock lock(mutex_);
      PieceBlock& record = directory_[block];
      if (is_full(record)) push(record, listed);
      record.free = new (piece) FreePiece{record.free};
      // One empty block stays for each size, so that a tree made and dropped over and over takes no block.
      if (--record.in_use != 0 || (&record == listed && record.next == nullptr)) return;
      unlist(record, listed);
    }
    give_back(block, smallest);
  }

  /// A piece of `bytes` from `record`'s block, the first of `listed`, which is unlisted once it has no free
  /// piece.
  static void* cut(PieceBlock& record, PieceBlock*& listed, std::size_t bytes) noexcept {
    void* piece = record.free;
    if (piece != nullptr) {
      record.free = record.free->next;
    } else {
      piece = record.block + record.carved;
      record.carved += static_cast<std::uint32_t>(bytes);
    }
    ++record.in_use;
    if (is_full(record)) unlist(record, listed);
    return piece;
  }

  static bool is_full(const PieceBlock& record) noexcept {
    return record.free == nullptr && record.carved == smallest;
  }

  static void push(PieceBlock& record, PieceBlock*& listed) noexcept {
    record.previous = nullptr;
    record.next = listed;
    if (listed != nullptr) listed->previous = &record;
    listed = &record;
  }

  static void unlist(PieceBlock& record, PieceBlock*& listed) noexcept {
    (record.previous != nullptr ? record.previous->next : listed) = record.next;
    if (record.next != nullptr) record.next->previous = record.previous;
  }

  bool stays_warm(std::size_t bytes) {
    const std::scoped_lock lock(mutex_);
    return kept_ + bytes <= warm_bytes;
  }

  bool list(void* block, std::size_t bytes) {
    const std::scoped_lock lock(mutex_);
    std::vector<void*>& free = free_[class_of(bytes)];
    if (kept_ + bytes > kept_bytes || free.size() == free.capacity()) return false;
    free.push_back(block);
    kept_ += bytes;
    return true;
  }

  Cache() {
    // Room for every block that could be kept, so that giving one back never allocates.
    for (std::size_t index = 0; index < classes; ++index) {
      free_[index].reserve(kept_bytes / (smallest << index));
    }
  }

 private:
  std::mutex mutex_;
  std::array<std::vector<void*>, classes> free_;
  /// For each size of piece, the blocks with a free piece.
  std::array<PieceBlock*, piece_classes> pieces_{};
  PieceDirectory directory_;
  std::size_t kept_ = 0;
};

Cache& cache() {
  static auto* const shared = new Cache();  // Never destroyed: trees may outlive static destruction.
  return *shared;
}

}  // namespace

std::size_t rounded(std::size_t bytes) noexcept { return std::bit_ceil(std::max(bytes, smallest_piece)); }

void* take(std::size_t bytes) { return cache().take(rounded(bytes)); }

void give_back(void* block, std::size_t bytes) noexcept { cache().give_back(block, rounded(bytes)); }

}  // namespace tavix::blocks
