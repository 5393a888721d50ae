#pragma once

#include <cstddef>
#include <optional>

#include "platform/function_ref.hpp"
#include "text/projection.hpp"

/// Where the rows of a story container stand in its text, kept with the tree between calls, so that a call
/// that takes an offset reads what lies at that offset and not the story before it. After an edit, only the
/// paragraphs that the edit touched are projected again; an edit that adds, removes or moves blocks has the
/// rows of the children of the story that it touched found again, and the rows are kept in blocks of a few
/// hundred, so that an edit costs what it touched and not the length of the story.
///
/// What it answers is exactly what reading the rows from the start of the story gives. The calls about a
/// story walk it from the start as far as their answers until those walks have read as many nodes as the tree
/// has, and then read the index, so that a story asked a few times costs what the walks touch; readers of a
/// tree share it, and none of them waits on another while it visits rows.
namespace tavix::text {

/// A row of a story container without its projection.
struct RowPlace {
  std::optional<NodeId> paragraph;  ///< None for an opaque block.
  std::size_t start = 0;
  std::size_t length = 0;
  /// The paragraph projected at the detail asked for, into the caller's scratch projection, where the walk
  /// that found the row projected it. Null otherwise.
  const Projection* projection = nullptr;

  std::size_t end() const noexcept { return start + length; }
};

/// Shows `visit` the rows of `story`, a story container, from the first that ends at or after `offset`, for
/// as long as it returns true. `visit` may read the tree, and ask the index again. A walk through the story
/// projects each paragraph into `scratch`, which the rows it shows then point to.
void visit_places(const Document& doc, NodeId story, View view, std::size_t offset, Detail detail,
                  FunctionRef<bool(const RowPlace&)> visit, Projection& scratch);

/// Whether the text of a story container is at least `offset` long, from its rows where they are kept,
/// brought up to date. None where no rows are kept; no paragraph is then read.
std::optional<bool> kept_reaches(const Document& doc, NodeId story, View view, std::size_t offset);

/// The length of the text of a story container.
std::size_t indexed_length(const Document& doc, NodeId story, View view);

/// Where the row of `paragraph` starts in a story container. None when it is not one of its rows.
std::optional<std::size_t> indexed_start(const Document& doc, NodeId story, View view, NodeId paragraph);

}  // namespace tavix::text
