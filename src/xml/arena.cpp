#include "xml/arena.hpp"

#include <algorithm>
#include <bit>

#include "platform/blocks.hpp"

namespace tavix::xml {
namespace {

/// Blocks double from the first up to the largest, so that small trees stay small and large ones take few.
constexpr std::size_t first_block = 1024;
constexpr std::size_t largest_block = std::size_t{1024} * 1024;

/// The largest piece that shares a block of `block_size` with others.
constexpr std::size_t shared_piece_limit(std::size_t block_size) noexcept { return block_size / 4; }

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

std::size_t Arena::class_of(std::size_t bytes) noexcept {
  if (bytes <= exact_sizes) return (bytes + granule - 1) / granule;
  return exact_sizes / granule + std::bit_width(bytes - 1) - std::bit_width(exact_sizes - 1);
}

std::size_t Arena::rounded(std::size_t bytes) noexcept {
  return bytes <= exact_sizes ? (bytes + granule - 1) / granule * granule : std::bit_ceil(bytes);
}

void* Arena::allocate(std::size_t bytes) {
  const std::size_t size_class = class_of(bytes);
  if (size_class < free_.size()) {
    if (FreePiece* reused = free_[size_class]) {
      free_[size_class] = reused->next;
      return reused;
    }
  }
  const std::size_t size = rounded(bytes);
  if (static_cast<std::size_t>(end_ - cursor_) < size) return allocate_fresh(size);
  return std::exchange(cursor_, cursor_ + size);
}

void* Arena::allocate_fresh(std::size_t bytes) {
  next_block_ = std::clamp(2 * next_block_, first_block, largest_block);
  if (bytes > shared_piece_limit(next_block_)) {
    // A piece this large gets a block of its own, and leaves the current one to the pieces after it.
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back({blocks::take(bytes), blocks::rounded(bytes), true});
    return blocks_.back().start;
  }
  blocks_.reserve(blocks_.size() + 1);
  blocks_.push_back({blocks::take(next_block_), blocks::rounded(next_block_), false});
  cursor_ = static_cast<char*>(blocks_.back().start);
  end_ = cursor_ + blocks_.back().size;
  return std::exchange(cursor_, cursor_ + bytes);
}

void Arena::release(void* piece, std::size_t bytes) noexcept {
  if (piece == nullptr) return;
  if (bytes > shared_piece_limit(first_block)) {  // Only so large a piece can have a block of its own.
    const auto own =
        std::ranges::find_if(blocks_, [&](const Block& block) { return block.own && block.start == piece; });
    if (own != blocks_.end()) {
      blocks::give_back(own->start, own->size);
      blocks_.erase(own);
      return;
    }
  }
  const std::size_t size_class = class_of(bytes);
  if (size_class < free_.size()) free_[size_class] = new (piece) FreePiece{free_[size_class]};
}

}  // namespace tavix::xml
