#include "platform/blocks.hpp"

#include <sys/mman.h>

#include <array>
#include <bit>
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
void let_go(void* /*block*/, std::size_t /*bytes*/) noexcept {}
constexpr bool keeps_blocks = false;
#else
void* map(std::size_t bytes) {
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}
void unmap(void* block, std::size_t bytes) noexcept { munmap(block, bytes); }
/// Lets the system reclaim the pages of a kept block when it runs short. Until it does, they stay as warm as
/// they were.
void let_go(void* block, std::size_t bytes) noexcept { madvise(block, bytes, MADV_FREE); }
constexpr bool keeps_blocks = true;
#endif

std::size_t class_of(std::size_t rounded_bytes) noexcept {
  return std::countr_zero(rounded_bytes) - std::countr_zero(smallest);
}

/// Smaller requests get pieces cut from a block, which are kept for reuse for good.
constexpr std::size_t smallest_piece = 1024;
constexpr std::size_t piece_classes = 6;  // Up to half a block.

std::size_t piece_class_of(std::size_t rounded_bytes) noexcept {
  return std::countr_zero(rounded_bytes) - std::countr_zero(smallest_piece);
}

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
    return map(bytes);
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
    FreePiece*& free = pieces_[piece_class_of(bytes)];
    {
      const std::scoped_lock lock(mutex_);
      if (free != nullptr) return std::exchange(free, free->next);
    }
    auto* block = static_cast<char*>(take(smallest));
    const std::scoped_lock lock(mutex_);
    for (std::size_t offset = bytes; offset < smallest; offset += bytes) {
      free = new (block + offset) FreePiece{free};
    }
    return block;
  }

  void give_back_piece(void* piece, std::size_t bytes) noexcept {
    if (!keeps_blocks) {
      unmap(piece, bytes);
      return;
    }
    FreePiece*& free = pieces_[piece_class_of(bytes)];
    const std::scoped_lock lock(mutex_);
    free = new (piece) FreePiece{free};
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
  struct FreePiece {
    FreePiece* next;
  };

  std::array<std::vector<void*>, classes> free_;
  std::array<FreePiece*, piece_classes> pieces_{};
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
