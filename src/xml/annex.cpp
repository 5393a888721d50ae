#include "xml/annex.hpp"

namespace tavix::xml {

Annex::Slots& Annex::slots() const {
  if (Slots* held = slots_.load(std::memory_order_acquire)) return *held;
  auto made = std::make_unique<Slots>();
  Slots* expected = nullptr;
  if (slots_.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) return *made.release();
  return *expected;
}

}  // namespace tavix::xml
