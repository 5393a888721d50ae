#pragma once

#include <cstddef>
#include <unordered_set>

#include "xml/name.hpp"

namespace tavix::xml {

struct NamespaceHash {
  std::size_t operator()(const Binding& binding) const noexcept { return binding.uri_hash(); }
};

struct SameNamespace {
  bool operator()(const Binding& left, const Binding& right) const noexcept {
    return ns::same(left.uri(), right.uri());
  }
};

/// A set of namespaces, each given by any binding of it. A search does not hash the name again.
using NamespaceSet = std::unordered_set<Binding, NamespaceHash, SameNamespace>;

}  // namespace tavix::xml
