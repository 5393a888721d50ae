#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/number_set.hpp"
#include "xml/document.hpp"

/// The `w:id` attributes of a tree and the names of its bookmarks, kept with the tree between calls, so that
/// a call that draws a new id or looks up the elements that carry one costs what it touches, not the tree.
/// After an edit it reads again only the elements that the edit touched, and forgets those it dropped.
///
/// What it answers is exactly what reading every element of the tree gives at that moment. Concurrent
/// readers of a tree share its index, under a lock of the index's own.
///
/// To look elements up by their `w:id`, such as the anchors of a comment or the references to a note:
///
///     text::with_word_ids(doc, [&](const text::WordIds& ids) {
///       for (const NodeId anchor : ids.numbered("commentRangeStart", 7)) ...
///     });
///
/// The sets are in the order of node ids, which is not document order: sort what is found by position
/// where order matters. `use` runs under the index's lock, so it may read the tree but must neither change
/// it nor ask the index again.
namespace tavix::text {

using NodeSet = std::set<NodeId>;

/// What the index knows of one tree.
class WordIds {
 public:
  /// The Word elements of that local name whose `w:id` is exactly that text.
  const NodeSet& with_text(std::string_view local, std::string_view text) const;

  /// The Word elements of that local name whose `w:id` is that decimal integer, as `word_id` reads it.
  const NodeSet& numbered(std::string_view local, std::int64_t number) const;

  /// The `w:id` texts of the Word elements of that local name, each with the elements that carry it.
  const std::map<std::string, NodeSet, std::less<>>& texts_of(std::string_view local) const;

  /// Whether a `w:bookmarkStart` or `w:bookmarkEnd` has that `w:name`.
  bool bookmark_name_used(std::string_view name) const;

  /// The `w:bookmarkStart` elements with that `w:name`.
  const NodeSet& bookmark_starts(std::string_view name) const;

  /// The `w:bookmarkStart` and `w:bookmarkEnd` elements whose `w:id` is missing or no decimal integer.
  const NodeSet& bookmarks_without_id() const noexcept { return bookmarks_without_id_; }

  /// The smallest number from 0 up that no `w:bookmarkStart` or `w:bookmarkEnd` has as its `w:id`.
  std::int64_t free_bookmark_id() const { return bookmark_ids_.first_absent(0); }

  /// The numbers that the `w:id` attributes of every element held, read as revision ids: white space around
  /// them ignored, an optional "+". It stays as it is when the tree changes later.
  std::shared_ptr<const NumberSet> revision_ids() const noexcept { return revision_ids_; }

 private:
  friend class WordIdIndex;

  std::map<std::string, std::map<std::string, NodeSet, std::less<>>, std::less<>> by_text_;
  std::map<std::string, std::map<std::int64_t, NodeSet>, std::less<>> by_number_;
  std::map<std::string, NodeSet, std::less<>> bookmark_starts_;
  std::map<std::string, NodeSet, std::less<>> bookmark_ends_;
  NodeSet bookmarks_without_id_;
  NumberSet bookmark_ids_;
  std::shared_ptr<NumberSet> revision_ids_ = std::make_shared<NumberSet>();
};

/// Runs `use` on the index of `doc`, brought up to date, under the index's lock.
void with_word_ids(const Document& doc, const std::function<void(const WordIds&)>& use);

/// Ids for new revision elements: from 0 up, each drawn once, and none that a `w:id` of the tree had when
/// this was made, however the tree changes afterwards.
class RevisionIds {
 public:
  explicit RevisionIds(const Document& doc);

  std::int64_t draw() {
    next_ = used_->first_absent(next_);
    return next_++;
  }

 private:
  std::shared_ptr<const NumberSet> used_;
  std::int64_t next_ = 0;
};

}  // namespace tavix::text
