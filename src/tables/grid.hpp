#pragma once

#include <span>
#include <vector>

#include "xml/document.hpp"

/// Proofs that rows and columns can be inserted or deleted without damage.
namespace tavix::tables {

/// The shape of a plain table: every row has one cell for each column.
struct Grid {
  std::vector<NodeId> columns;  ///< The `w:gridCol` elements; never empty.
  std::vector<NodeId> rows;     ///< Never empty.
};

/// Throws `Unsupported` unless the table is rectangular, has no merged or offset cells, holds nothing but
/// rows and they nothing but cells, and has no revision anywhere.
Grid grid(const Document& doc, NodeId table);

/// Throws `Unsupported` when any of these subtrees holds a marker of a bookmark or a comment.
void check_removal(const Document& doc, std::span<const NodeId> nodes);

}  // namespace tavix::tables
