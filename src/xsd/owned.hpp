#pragma once

#include <memory>

namespace tavix::xsd {

template <auto free>
struct FreeWith {
  void operator()(auto* object) const noexcept { free(object); }
};

/// An object of libxml2, released with the function that the library gives for it.
template <class T, auto free>
using Owned = std::unique_ptr<T, FreeWith<free>>;

}  // namespace tavix::xsd
