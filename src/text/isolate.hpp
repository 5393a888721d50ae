#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "text/selection.hpp"

/// Makes offsets coincide with the places between the children of a paragraph. The text stays as it is, even
/// when one of these throws halfway.
namespace tavix::text {

/// The child position for an insertion at `offset`, splitting a run if need be. It lies outside the fields
/// that begin or end there, and before a bookmark or comment range that starts there.
std::size_t boundary(Document& doc, NodeId paragraph, std::size_t offset);

struct Isolated {
  /// The child position that follows the last of `nodes`; `start` when there are none.
  std::size_t after_runs(const Document& doc) const {
    return nodes.empty() ? start : doc.position(nodes.back()).index + 1;
  }

  std::optional<NodeId> template_;
  /// The runs that hold the selected text or field code, in order. Markers between them are not listed.
  std::vector<NodeId> nodes;
  NodeId paragraph;
  std::size_t start;  ///< The child position at which the selection starts.
  std::size_t end;    ///< Where it ends, not counting the runs into which references were moved.
};

/// What becomes of the references in the selected runs. A comment or a note whose reference went with the
/// text would be left without its place in the story.
enum class References : std::uint8_t {
  leave,          ///< They stay where they are.
  keep_comments,  ///< Comment references move to unlisted runs of their own, and so outlive the listed ones.
  keep_all,       ///< Footnote and endnote references move as well.
};

/// Splits the runs at both ends of a selection, having turned the simple fields it crosses into complex ones.
Isolated isolate(Document& doc, const Selection& selection, References references = References::leave);

/// Throws what `isolate` would, limits of the tree included, having tried it on a copy of the paragraph.
void check_isolable(const Document& doc, Selection selection);

/// What an edit added to a copy of a paragraph, whose first new node took the slot `first` and whose
/// namespace context was `context_before`: the slots, the namespace context, and the levels below the
/// paragraph of its deepest element.
xml::Growth growth_since(const Document& copy, std::size_t first, std::size_t context_before);

/// Carries out `edit(copy, selection)` on a copy of the selected paragraph, which throws what the edit of
/// `doc` would, and then refuses, with the message of the limit it would pass, unless what it added fits
/// under the paragraph in `doc`. So an edit that also changes other trees or parts learns first that this one
/// can take it.
template <class Edit>
void try_on_copy(const Document& doc, Selection selection, Edit&& edit) {
  Document copy = doc.subtree(selection.paragraph);
  const std::size_t first = copy.slot_count();
  const std::size_t context = copy.context_size();
  const NodeId paragraph = std::exchange(selection.paragraph, copy.root());
  std::forward<Edit>(edit)(copy, std::as_const(selection));
  doc.check_growth(paragraph, growth_since(copy, first, context));
}

/// Isolates all the selections of a replacement, keeping their references as asked. Any of them can be
/// refused, so this comes before the first text is removed or marked as deleted.
std::vector<Isolated> isolate_for_removal(Document& doc, std::span<const Selection> selections,
                                          References references);

}  // namespace tavix::text
