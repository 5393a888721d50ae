#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "xml/document.hpp"

/// Proofs that rows and columns can be inserted or deleted without damage.
namespace tavix::tables {

/// The shape of a plain table: every row has one cell for each column.
struct Grid {
  NodeId grid{};                ///< The one `w:tblGrid`.
  std::vector<NodeId> columns;  ///< The `w:gridCol` elements; never empty.
  std::vector<NodeId> rows;     ///< Never empty.
};

/// Throws `Unsupported` unless the table is rectangular, has no merged or offset cells, holds nothing but
/// rows and they nothing but cells, and has no revision anywhere.
Grid grid(const Document& doc, NodeId table);

/// The columns of a `w:tblGrid` that holds nothing else, or none.
std::optional<std::vector<NodeId>> plain_columns(const Document& doc, NodeId grid);

/// Why `grid` refuses a row of a table of that many columns, revisions aside, or nothing.
std::optional<std::string_view> row_fault(const Document& doc, NodeId row, std::size_t columns);

/// Throws `Unsupported` when any of these subtrees holds a marker of a bookmark or a comment.
void check_removal(const Document& doc, std::span<const NodeId> nodes);

}  // namespace tavix::tables
