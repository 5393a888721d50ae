#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/number_set.hpp"
#include "xml/document.hpp"

/// The `w:id` attributes of a tree and the names of its bookmarks, kept with the tree between calls, so that
/// a call that draws a new id or looks up the elements that carry one costs what it touches, not the tree.
/// After an edit it reads again only the elements that the edit touched, and forgets those it dropped.
///
/// What it answers is exactly what reading every element of the tree gives at that moment. Concurrent
/// readers of a tree share its index, and none waits on another while it uses it.
///
/// To find the elements that carry an id, such as the anchors of a comment or the references to a note:
///
///     text::with_word_ids(doc, [&](const text::WordIds& ids) {
///       for (const NodeId anchor : ids.numbered("commentRangeStart", 7)) ...
///     });
///
/// `numbered` reads a `w:id` as `word_id` does; where a caller compares ids as texts, it keeps those of the
/// elements found whose `w:id` is its text. The index counts the numbers of the elements of each name, so
/// that a caller can draw a new id among those of some names:
///
///     text::with_word_ids(doc, [&](const text::WordIds& ids) {
///       const std::int64_t free = ids.numbers("footnoteReference").first_absent(1);
///     });
/// What is found comes in no particular order: sort it by position
/// where order matters. `use` may read the tree and ask the index again, but must not change the tree.
namespace tavix::text {

/// What the index knows of one tree.
class WordIds {
 public:
  /// The Word elements of that local name whose `w:id` is that decimal integer, as `word_id` reads it.
  std::vector<NodeId> numbered(std::string_view local, std::int64_t number) const;

  /// The same for any of those numbers, found in one pass: number by number, in their order.
  std::vector<NodeId> numbered(std::string_view local, std::span<const std::int64_t> numbers) const;

  /// The numbers that the `w:id` of the Word elements of that local name hold, as `numbered` reads them.
  const NumberSet& numbers(std::string_view local) const { return counted(local).numbers; }

  /// How many Word elements of that local name have a `w:id` that is no decimal integer.
  std::size_t malformed(std::string_view local) const { return counted(local).malformed; }

  /// Whether a `w:bookmarkStart` or `w:bookmarkEnd` has that `w:name`.
  bool bookmark_name_used(const Document& doc, std::string_view name) const;

  /// The `w:bookmarkStart` elements with that `w:name`.
  std::vector<NodeId> bookmark_starts(const Document& doc, std::string_view name) const;

  /// The `w:bookmarkStart` and `w:bookmarkEnd` elements whose `w:id` is missing or no decimal integer.
  const std::vector<NodeId>& bookmarks_without_id() const noexcept { return bookmarks_without_id_; }

  /// The smallest number from 0 up that no `w:bookmarkStart` or `w:bookmarkEnd` has as its `w:id`.
  std::int64_t free_bookmark_id() const { return bookmark_ids_.first_absent(0); }

  /// The numbers that the `w:id` attributes of every element held, read as revision ids: white space around
  /// them ignored, an optional "+". It stays as it is when the tree changes later.
  std::shared_ptr<const NumberSet> revision_ids() const noexcept { return revision_ids_; }

 private:
  friend class WordIdIndex;

  /// An element name that the index tells apart, as a small number.
  using Kind = std::uint32_t;

  /// A `w:id`, or a bookmark's name by its hash, of the elements of one kind.
  struct Key {
    bool operator==(const Key&) const = default;

    Kind kind = 0;
    std::int64_t value = 0;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept {
      return std::hash<std::int64_t>()(key.value) ^ (std::size_t{key.kind} * 0x9e3779b97f4a7c15U);
    }
  };
  using Multimap = std::unordered_multimap<Key, NodeId, KeyHash>;

  /// The ids of the elements of one kind.
  struct Counted {
    NumberSet numbers;
    std::size_t malformed = 0;
  };

  std::vector<NodeId> named(const Document& doc, Kind kind, std::string_view name) const;
  const Counted& counted(std::string_view local) const;

  std::unordered_map<std::string_view, Kind> kinds_;  ///< Views of the names in `kind_names_`.
  std::vector<std::unique_ptr<const std::string>> kind_names_;
  Multimap by_number_;
  Multimap by_name_;
  std::vector<NodeId> bookmarks_without_id_;
  NumberSet bookmark_ids_;
  std::unordered_map<Kind, Counted> counted_;
  std::shared_ptr<NumberSet> revision_ids_ = std::make_shared<NumberSet>();
};

/// Runs `use` on the index of `doc`, brought up to date.
void with_word_ids(const Document& doc, const std::function<void(const WordIds&)>& use);

/// Runs `use` on the index of `doc`, or the first time the tree is asked, `walk` in its place, which reads
/// the tree itself for the same answer: a tree asked once costs that walk, and the index is read only when it
/// is asked again.
void with_word_ids(const Document& doc, const std::function<void()>& walk,
                   const std::function<void(const WordIds&)>& use);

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
