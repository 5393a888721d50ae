#pragma once

#include <cstddef>
#include <vector>

#include "compare/context.hpp"

namespace tavix::compare {

/// Consecutive paragraphs of the copy that are to become consecutive paragraphs of the revised document.
/// Either list may be empty, but only when `followed` is set.
struct Region {
  std::vector<NodeId> old_ids;
  std::vector<NodeId> new_ids;

  /// Where the old paragraphs start, or would. This is a place and not an id, because splitting a paragraph
  /// gives its front half a new id; changes to later regions leave the place good.
  NodeId container;
  std::size_t index;

  /// Whether a paragraph comes next, on both sides. If none does, the last mark can neither come nor go.
  bool followed;
};

/// The regions in which two bodies differ, in document order, those in table cells included. Changes nothing.
/// Refuses any difference between blocks that is not one of paragraphs.
std::vector<Region> plan(const Context& context, NodeId old_body, NodeId new_body);

}  // namespace tavix::compare
