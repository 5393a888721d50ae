#include "xml/annex.hpp"

#include <algorithm>

namespace tavix::xml {

std::size_t Annex::next_kind() noexcept {
  static std::atomic<std::size_t> kinds = 0;
  return kinds.fetch_add(1, std::memory_order_relaxed);
}

void* Annex::Slots::look_for(std::size_t kind) const {
  const auto cache = std::ranges::find(caches_, kind, &Kept::first);
  return cache == caches_.end() ? nullptr : cache->second.get();
}

void* Annex::Slots::make(std::size_t kind, std::shared_ptr<void> (*create)()) {
  const std::lock_guard lock(mutex_);
  if (void* found = look_for(kind)) return found;
  void* const cache = caches_.emplace_back(kind, create()).second.get();
  if (kind < fast) found_[kind].store(cache, std::memory_order_release);
  return cache;
}

Annex::Slots& Annex::slots() const {
  if (Slots* held = slots_.load(std::memory_order_acquire)) return *held;
  auto made = std::make_unique<Slots>();
  Slots* expected = nullptr;
  if (slots_.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) return *made.release();
  return *expected;
}

}  // namespace tavix::xml
