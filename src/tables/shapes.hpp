#pragma once

#include <cstddef>
#include <map>
#include <memory>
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
class Shape;

/// The index of one tree, held for one call. Concurrent readers of a tree share it; what one of them was
/// given stays as it was until the call ends or learns of an edit.
class Shapes {
 public:
  explicit Shapes(const Document& doc);
  Shapes(const Shapes&) = delete;
  Shapes& operator=(const Shapes&) = delete;
  ~Shapes();

  /// The `w:tr` children of `table`. Throws `Stale` unless it is live.
  std::span<const NodeId> rows(NodeId table);

  /// What `grid` gives or throws.
  const Grid& grid(NodeId table);

  /// These learn of a row that was inserted at `index` of the rows or removed from there, by the only edit
  /// of the tree since `grid` answered for `table`. What was given for `table` is then no longer valid.
  void inserted_row(NodeId table, std::size_t index, NodeId row);
  void removed_row(NodeId table, std::size_t index);

 private:
  const Shape& shape(NodeId table, bool checked);
  template <class Change>
  void learn(NodeId table, Change&& change);

  const Document& doc_;
  TreeShapes& tree_;
  std::map<NodeId, std::shared_ptr<const Shape>> held_;  ///< What this call was given, by table.
};

}  // namespace tavix::tables
