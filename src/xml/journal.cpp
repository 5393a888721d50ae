#include "xml/journal.hpp"

#include <algorithm>
#include <new>

namespace tavix::xml {
namespace {

/// However small the tree, a reader that is a few edits behind catches up.
constexpr std::size_t least_room = 4096;

}  // namespace

Journal::Journal(Journal&& other) noexcept
    : following_(other.following_.load(std::memory_order_relaxed)),
      touched_(std::move(other.touched_)),
      epoch_(other.epoch_) {}

Journal& Journal::operator=(Journal&& other) noexcept {
  following_.store(other.following_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  touched_ = std::move(other.touched_);
  epoch_ = other.epoch_;
  return *this;
}

void Journal::record(NodeId id, std::size_t slots) noexcept {
  if (touched_.size() >= std::max(slots, least_room)) restart();
  try {
    touched_.push_back(id);
  } catch (const std::bad_alloc&) {
    // Without room to note the edit, every reader must read the tree again.
    restart();
  }
}

void Journal::restart() noexcept {
  touched_.clear();
  ++epoch_;
}

}  // namespace tavix::xml
