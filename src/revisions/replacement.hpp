#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "revisions/metadata.hpp"
#include "text/isolate.hpp"
#include "text/replacement.hpp"
#include "text/story.hpp"

namespace tavix::revisions {

/// Replaces the selected text of `story` by `lines` as tracked changes. The old runs stay, inside deletions;
/// the nodes of each line (runs and bookmark markers) go inside an insertion; a paragraph boundary that goes
/// or comes is recorded on its mark. Reads only the selected paragraphs and their ancestors.
///
/// The `references` of the old runs that are kept move out of the deletions, so that they stand once
/// whether the changes are accepted or rejected.
///
/// Returns the deletions, then the deleted marks, then the insertions and inserted marks in document order.
/// Requires at least one line, and that `parts.row_by_row` is set when there are more.
std::vector<NodeId> apply_replacement(Document& doc, NodeId story, const text::Parts& parts,
                                      std::span<const text::Line> lines, Metadata& metadata,
                                      text::References references);

/// Plans and applies the replacement of `span` in a transaction of its own. The offsets belong to the story
/// of `span`; `story` bounds where the range may start, and paragraphs can be made only if it is none itself.
std::vector<NodeId> replace(const text::Story& story, const text::Range& span, std::string_view new_text,
                            std::string_view author, std::optional<std::string_view> date);

}  // namespace tavix::revisions
