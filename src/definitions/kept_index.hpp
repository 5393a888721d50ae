#pragma once

#include <mutex>
#include <utility>

#include "xml/document.hpp"

namespace tavix::definitions {

/// An index of a tree, with the lock that its readers share.
template <class Index>
struct KeptIndex {
  std::mutex mutex;
  Index index;
  bool asked = false;
};

/// Runs `use(Index&)` on the `Index` of `doc`, kept with the tree, after `bring_up_to_date(doc, context...)`,
/// under the index's own lock. The caller holds the tree's lock, shared or exclusive.
///
/// The first time a tree is asked, it gives `walk()` instead and builds nothing, so that a tree that is asked
/// once costs no more than a walk through it; one that is asked again is worth its index.
template <class Index, class Walk, class Use, class... Context>
auto with_index(const Document& doc, Walk&& walk, Use&& use, const Context&... context) {
  auto& kept = doc.annex().get<KeptIndex<Index>>();
  {
    const std::lock_guard lock(kept.mutex);
    if (kept.asked) {
      kept.index.bring_up_to_date(doc, context...);
      return std::forward<Use>(use)(kept.index);
    }
    kept.asked = true;
  }
  return std::forward<Walk>(walk)();
}

}  // namespace tavix::definitions
