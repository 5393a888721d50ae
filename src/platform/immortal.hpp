#pragma once

#include <utility>

namespace tavix {

/// Keeps `value` for good, so that a thread still at work while the process exits can go on reading it.
template <class T>
const T& immortal(T value) {
  return *new T(std::move(value));
}

}  // namespace tavix
