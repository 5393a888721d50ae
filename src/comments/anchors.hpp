#pragma once

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/number_set.hpp"
#include "text/selection.hpp"
#include "xml/document.hpp"

/// The three markers that tie a comment to the text: a range start, a range end, and a reference in a run.
namespace tavix::comments {

using CommentIds = std::unordered_set<std::int64_t>;

struct Anchors {
  NodeId start;
  NodeId end;
};

/// The ids of the markers of a tree, for drawing one that no marker has. A tree that keeps no index of its
/// ids yet is read once, for as many draws as the caller makes before it changes the tree.
class MarkerIds {
 public:
  /// Throws `Invalid` when a marker's id is no integer.
  explicit MarkerIds(const Document& doc);

  /// The smallest id at or above `from` that no marker of `doc`, the same tree unchanged, has.
  std::int64_t first_absent(const Document& doc, std::int64_t from) const;

 private:
  std::optional<NumberSet> read_;  ///< The ids, where the tree was read in place of its index.
};

/// The markers of those comments, in no particular order.
std::vector<NodeId> markers_of(const Document& doc, const CommentIds& ids);

/// Throws `Unsupported` unless the comment has exactly one of each marker.
Anchors find_anchors(const Document& doc, std::int64_t id);

/// `find_anchors`, for a comment whose range must end where the reference run of a reply can stand.
Anchors find_anchors_for_reply(const Document& doc, std::int64_t id);

void anchor_around(Document& doc, const text::Selection& selection, std::int64_t id);

/// Throws what `anchor_inside` would: the parent's anchors may be gone, or the tree at a limit.
void check_room_inside(const Document& doc, Anchors parent);
void anchor_inside(Document& doc, Anchors parent, std::int64_t id);

/// Removes the markers of those comments, and each reference run that is left with nothing at all.
void remove_anchors(Document& doc, const CommentIds& ids);

}  // namespace tavix::comments
