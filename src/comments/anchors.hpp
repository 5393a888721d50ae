#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "text/selection.hpp"
#include "xml/document.hpp"

/// The three markers that tie a comment to the text: a range start, a range end, and a reference in a run.
namespace tavix::comments {

using CommentIds = std::unordered_set<std::int64_t>;

struct Anchors {
  NodeId start;
  NodeId end;
};

/// The smallest id at or above `from` that no marker has. Throws `Invalid` when a marker's id is no integer.
std::int64_t free_marker_id(const Document& doc, std::int64_t from);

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
