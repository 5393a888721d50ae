#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "xml/document.hpp"

namespace tavix::xml {

/// How a cache of what a tree holds keeps in step with the tree's edits, through its journal.
class Follower {
 public:
  /// Brings the cache up to date: nothing when the tree has not changed since; `read_touched(ids)` with the
  /// nodes noted since, in order, when the journal still has them; else `read_all()`, as on first use.
  template <class ReadAll, class ReadTouched>
  void catch_up(const Document& doc, ReadAll&& read_all, ReadTouched&& read_touched) {
    if (read_ && revision_ == doc.revision()) return;
    const Journal& journal = doc.journal();
    const std::optional<std::span<const NodeId>> touched =
        read_ ? journal.since(cursor_) : std::optional<std::span<const NodeId>>();
    if (touched) {
      read_touched(*touched);
    } else {
      read_all();
    }
    cursor_ = journal.follow();
    revision_ = doc.revision();
    read_ = true;
  }

  /// `catch_up` with `read_again(id)` for each node noted since.
  template <class ReadAll, class ReadAgain>
  void catch_up_each(const Document& doc, ReadAll&& read_all, ReadAgain&& read_again) {
    catch_up(doc, read_all, [&](std::span<const NodeId> touched) {
      for (const NodeId id : touched) read_again(id);
    });
  }

 private:
  bool read_ = false;
  std::uint64_t revision_ = 0;
  Journal::Cursor cursor_;
};

}  // namespace tavix::xml
