#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/containers.hpp"
#include "platform/function_ref.hpp"
#include "text/projection.hpp"
#include "text/word.hpp"

/// A story as rows of text: one for each paragraph, in tables too, and one for each block of any other kind.
/// A newline stands between two rows, unless the view hides the paragraph mark that would end the first.
namespace tavix::text {

struct Row {
  std::optional<NodeId> paragraph;  ///< None for an opaque block, which shows one object character.
  std::size_t start = 0;            ///< In the text of the story.
  Projection projection;

  std::size_t length() const noexcept { return projection.length; }
  std::size_t end() const noexcept { return start + length(); }
  /// Whether both offsets lie in this row, its two ends included.
  bool holds(std::size_t from, std::size_t to) const noexcept { return start <= from && to <= end(); }
  /// What joins this row to the text before it, which ends at `reached`: a newline, or nothing where the view
  /// hides the paragraph mark between them.
  std::string_view separator(std::size_t reached) const noexcept { return start > reached ? "\n" : ""; }
};

using RowVisitor = FunctionRef<bool(const Row&)>;

template <class Visit>
  requires std::is_invocable_r_v<bool, Visit&, std::optional<NodeId>, bool>
bool for_each_block(const Document& doc, NodeId container_id, Visit& visit);

/// Shows `visit(paragraph, follows_paragraph)` the blocks of `child`, an element of a story container named
/// `local`, for as long as it returns true: the child itself where it is a paragraph, with
/// `follows_paragraph`, which tells whether the element before it among its siblings is a paragraph too;
/// the blocks within, where it is a container; nothing, where it holds properties; else none, for an opaque
/// block.
template <class Visit>
  requires std::is_invocable_r_v<bool, Visit&, std::optional<NodeId>, bool>
bool for_each_block_of(const Document& doc, NodeId child, std::string_view local, bool follows_paragraph,
                       Visit& visit) {
  if (local == "p") return visit(std::optional(child), follows_paragraph);
  if (container(local)) return for_each_block(doc, child, visit);
  if (is_one_of(local, {"pPr", "trPr", "tcPr", "tblPr", "sectPr", "tblGrid"})) return true;
  return visit(std::optional<NodeId>(), false);
}

/// Shows `visit(paragraph, follows_paragraph)` the blocks of a story container in order, for as long as it
/// returns true: a paragraph, with whether the element before it among its siblings is a paragraph too, or
/// none for an opaque block. Descends into the containers within, and passes over properties. A template, so
/// that a walk through every paragraph of a story pays no call for each.
template <class Visit>
  requires std::is_invocable_r_v<bool, Visit&, std::optional<NodeId>, bool>
bool for_each_block(const Document& doc, NodeId container_id, Visit& visit) {
  bool follows_paragraph = false;
  for (const NodeId id : doc.children(container_id)) {
    if (doc.find_element(id) == nullptr) continue;
    const std::string_view local = name(doc, id);
    if (!for_each_block_of(doc, id, local, follows_paragraph, visit)) return false;
    follows_paragraph = local == "p";
  }
  return true;
}

/// The same, for a visitor lent as a temporary.
template <class Visit>
  requires std::is_invocable_r_v<bool, Visit&, std::optional<NodeId>, bool>
bool for_each_block(const Document& doc, NodeId container_id, Visit&& visit) {
  return for_each_block(doc, container_id, visit);
}

/// Whether the view hides the mark of a paragraph, which then joins the next without a newline.
bool hides_mark(const Document& doc, NodeId paragraph, View view);

/// Shows `visit` the rows of a story container in order, or the one row of a paragraph, for as long as it
/// returns true. A row lasts only for that call.
void scan_rows(const Document& doc, NodeId story, View view, Detail detail, const RowVisitor& visit);

/// `scan_rows` from the first row that ends at or after `offset`. Reads nothing of the rows before it.
void scan_rows_from(const Document& doc, NodeId story, View view, std::size_t offset, Detail detail,
                    const RowVisitor& visit);

/// The length of the text of a story.
std::size_t story_length(const Document& doc, NodeId story, View view);

/// Whether the text of a story is at least `offset` long. Reads no further than that.
bool story_reaches(const Document& doc, NodeId story, View view, std::size_t offset);

/// Where the row of `paragraph` starts. None when it is not a row of this story.
std::optional<std::size_t> row_start(const Document& doc, NodeId story, View view, NodeId paragraph);

/// The window of a range: those rows that overlap it or touch it at either end. Reads no further than that.
std::vector<Row> window(const Document& doc, NodeId story, View view, std::size_t start, std::size_t end);

}  // namespace tavix::text
