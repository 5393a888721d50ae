#include "xml/arena.hpp"

#include <algorithm>

#include "platform/blocks.hpp"

namespace tavix::xml {
namespace {

/// Blocks double from the smallest up to this size, so that small trees stay small and large ones take few.
constexpr std::size_t largest_block = 1024 * 1024;

}  // namespace

Arena::~Arena() {
  for (const Block& block : blocks_) blocks::give_back(block.start, block.size);
}

void Arena::swap(Arena& other) noexcept {
  std::swap(cursor_, other.cursor_);
  std::swap(end_, other.end_);
  std::swap(next_block_, other.next_block_);
  std::swap(blocks_, other.blocks_);
  std::swap(free_, other.free_);
}

void* Arena::allocate(std::size_t bytes) {
  const std::size_t size_class = class_of(bytes);
  if (size_class < free_.size()) {
    if (FreePiece* reused = free_[size_class]) {
      free_[size_class] = reused->next;
      return reused;
    }
  }
  const std::size_t rounded = size_class * granule;
  if (static_cast<std::size_t>(end_ - cursor_) < rounded) return allocate_fresh(rounded);
  return std::exchange(cursor_, cursor_ + rounded);
}

void* Arena::allocate_fresh(std::size_t bytes) {
  next_block_ = std::clamp(2 * next_block_, blocks::smallest, largest_block);
  if (bytes > next_block_ / 4) {
    // A piece this large gets a block of its own, and leaves the current one to the pieces after it.
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back({blocks::take(bytes), blocks::rounded(bytes)});
    return blocks_.back().start;
  }
  blocks_.reserve(blocks_.size() + 1);
  blocks_.push_back({blocks::take(next_block_), blocks::rounded(next_block_)});
  cursor_ = static_cast<char*>(blocks_.back().start);
  end_ = cursor_ + blocks_.back().size;
  return std::exchange(cursor_, cursor_ + bytes);
}

void Arena::release(void* piece, std::size_t bytes) noexcept {
  const std::size_t size_class = class_of(bytes);
  if (piece == nullptr || size_class >= free_.size()) return;
  free_[size_class] = new (piece) FreePiece{free_[size_class]};
}

}  // namespace tavix::xml
