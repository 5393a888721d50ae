#pragma once

#include <cstddef>
#include <mutex>
#include <span>

#include "tables/grid.hpp"
#include "xml/document.hpp"

/// The rows of the tables of one tree, and whether each table passed `grid`, kept with the tree between
/// calls, so that reading or editing row after row of a long table costs what each call touches. After an
/// edit that the index was not told of, it looks again only at the rows that the journal shows touched; an
/// edit of a table's own child list has the table read again. What it answers is exactly what reading the
/// table from the start gives.
namespace tavix::tables {

struct TreeShapes;

/// The index of one tree, held for one call. Concurrent readers of a tree share it, under a lock of its own.
class Shapes {
 public:
  explicit Shapes(const Document& doc);

  /// The `w:tr` children of `table`. Throws `Stale` unless it is live.
  std::span<const NodeId> rows(NodeId table);

  /// What `grid` gives or throws.
  const Grid& grid(NodeId table);

  /// These learn of a row that was inserted at `index` of the rows or removed from there, by the only edit
  /// of the tree since `grid` answered for `table`.
  void inserted_row(NodeId table, std::size_t index, NodeId row);
  void removed_row(NodeId table, std::size_t index);

 private:
  const Document& doc_;
  TreeShapes& tree_;
  std::unique_lock<std::mutex> lock_;
};

}  // namespace tavix::tables
