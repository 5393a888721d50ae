#pragma once

#include <cstdint>
#include <unordered_set>

#include "xml/document.hpp"

/// Proofs that the surroundings of an edit are of a kind that can be changed without loss.
namespace tavix::text {

/// The nodes that have passed `context`, for a caller that checks many in an unchanging tree. Without it,
/// each check inside a table reads through all the rows of that table.
using ProvenContexts = std::unordered_set<NodeId>;

/// Throws `Unsupported` unless `id` and all above it are paragraphs or ordinary containers, with no revision
/// in their properties other than those of a paragraph's mark and formatting.
void context(const Document& doc, NodeId id, ProvenContexts* proven = nullptr);

/// Whether a content control, a text box, a move or stray deleted text lies at or below `id`, outside
/// properties and tracked insertions and deletions.
bool unsafe_content(const Document& doc, NodeId id) noexcept;

/// The revisions in a paragraph's properties that an edit leaves in place, and so can tolerate.
enum class Keep : std::uint8_t { nothing, mark, mark_and_properties };

/// Throws unless the paragraph can be split or joined: it stands directly in an ordinary container, ends no
/// section, and has no revision in its properties beyond `keep`.
void check_paragraph(const Document& doc, NodeId paragraph, Keep keep, ProvenContexts* proven = nullptr);

/// Whether `second` is the element that follows `first` in the same parent.
bool adjacent(const Document& doc, NodeId first, NodeId second);

}  // namespace tavix::text
