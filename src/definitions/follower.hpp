#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <utility>

#include "xml/document.hpp"
#include "xml/journal.hpp"

namespace tavix::definitions {

/// Keeps an index of a tree in step with the tree: it tells the index to read the whole tree when the index
/// knows nothing yet, when the document element is another one, or when the tree's journal can no longer say
/// what changed; otherwise it names each node that an edit has touched since the index last looked.
///
/// Readers share a tree, so whoever calls it holds the index's own lock as well as the tree's.
class Follower {
 public:
  /// Calls `read()`, or `touched(id)` for each node noted since the last call, in order and possibly
  /// repeated. A node that is gone is named too.
  template <class Read, class Touched>
  void catch_up(const Document& doc, Read&& read, Touched&& touched) {
    if (revision_ && *revision_ == doc.revision() && root_ == doc.root()) return;
    const xml::Journal& journal = doc.journal();
    const std::optional<std::span<const NodeId>> noted =
        revision_ && root_ == doc.root() ? journal.since(cursor_) : std::nullopt;
    if (noted) {
      for (const NodeId id : *noted) touched(id);
    } else {
      read();
    }
    cursor_ = journal.follow();
    revision_ = doc.revision();
    root_ = doc.root();
  }

 private:
  std::optional<std::uint64_t> revision_;
  NodeId root_{};
  xml::Journal::Cursor cursor_;
};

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
