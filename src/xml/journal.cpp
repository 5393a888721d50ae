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
      forgotten_(other.forgotten_) {}

Journal& Journal::operator=(Journal&& other) noexcept {
  following_.store(other.following_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  touched_ = std::move(other.touched_);
  forgotten_ = other.forgotten_;
  return *this;
}

void Journal::record(NodeId id, std::size_t slots) noexcept {
  // Forgetting half at a time costs each entry one move, while a reader a few edits behind keeps its place.
  if (touched_.size() >= std::max(slots, least_room)) forget(touched_.size() / 2);
  try {
    touched_.push_back(id);
  } catch (const std::bad_alloc&) {
    // Without room, the entry counts as noted and forgotten at once: every reader must read the tree again.
    forget(touched_.size());
    ++forgotten_;
  }
}

void Journal::forget(std::size_t count) noexcept {
  touched_.erase(touched_.begin(), touched_.begin() + static_cast<std::ptrdiff_t>(count));
  forgotten_ += count;
}

}  // namespace tavix::xml
