#include "xml/annex.hpp"

namespace tavix::xml {

std::size_t Annex::next_kind() noexcept {
  static std::atomic<std::size_t> kinds = 0;
  return kinds.fetch_add(1, std::memory_order_relaxed);
}

Annex::Slots& Annex::slots() const {
  if (Slots* held = slots_.load(std::memory_order_acquire)) return *held;
  auto made = std::make_unique<Slots>();
  Slots* expected = nullptr;
  if (slots_.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) return *made.release();
  return *expected;
}

}  // namespace tavix::xml
