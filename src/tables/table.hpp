#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tables/builder.hpp"
#include "xml/xml.hpp"

namespace tavix::tables {

/// A handle to one `w:tbl`. It is `Stale` once that element is gone.
///
/// Any table can be read, but only one that passes `grid` can be edited. An edit that is refused changes
/// nothing. A signed index counts from the end when it is negative; one out of range throws `Index`.
struct Table {
  /// Throws `Invalid` unless `node_id` is a live `w:tbl`.
  static Table existing(Xml xml, NodeId node_id);

  /// Puts a new table, with `widths` in twips, at the child position `index` of a container of blocks. By
  /// default it goes to its schema position, but in a cell before the paragraph that must end that cell.
  static Table add(Xml xml, NodeId parent, const std::vector<RowValues>& values,
                   const std::vector<std::int64_t>& widths, std::optional<std::size_t> index);

  std::vector<NodeId> rows() const;
  std::vector<NodeId> cells(std::int64_t row) const;

  /// Inserts a row formatted like the one at `index`, or appends one like the last. Returns the new row.
  NodeId insert_row(std::size_t index, const std::optional<RowValues>& values) const;

  /// Inserts an empty column like the one at `index`, or appends one like the last. Returns its
  /// cells.
  std::vector<NodeId> insert_column(std::size_t index) const;

  /// These refuse the only row or column, and cells that `check_removal` refuses.
  void delete_row(std::int64_t index) const;
  void delete_column(std::int64_t index) const;

  Xml xml;
  NodeId node_id;
};

}  // namespace tavix::tables
