#include "tables/shapes.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "text/revision_markup.hpp"
#include "text/word.hpp"
#include "xml/node_entries.hpp"

namespace tavix::tables {
namespace {

/// A table this many journal entries behind is read again rather than each entry.
constexpr std::size_t catch_up_slack = 64;

/// The child of `table` that holds `id`, or none when `id` is not inside it.
std::optional<NodeId> child_holding(const Document& doc, NodeId table, NodeId id) {
  for (NodeId at = id;;) {
    const std::optional<NodeId> parent = doc.node(at).parent();
    if (!parent) return std::nullopt;
    if (*parent == table) return at;
    at = *parent;
  }
}

}  // namespace

/// What one table held when it was last read or edited.
class Shape {
 public:
  /// Catches up with the edits since. With `excused`, the table's child list changed as this knows.
  void bring_up_to_date(const Document& doc, NodeId table, bool excused) {
    doc.check_live(table);
    if (read_ && revision_ == doc.revision()) return;
    if (!read_ || !catch_up(doc, table, excused)) read(doc, table);
  }

  std::span<const NodeId> rows() const noexcept { return shape_.rows; }

  /// Requires `bring_up_to_date`.
  const Grid& grid(const Document& doc, NodeId table) {
    if (!checked_) {
      shape_ = tables::grid(doc, table);
      checked_ = true;
    }
    return shape_;
  }

  void insert(std::size_t index, NodeId row) {
    shape_.rows.insert(shape_.rows.begin() + static_cast<std::ptrdiff_t>(index), row);
    by_id_.insert(std::ranges::upper_bound(by_id_, row), row);
  }

  void remove(std::size_t index) {
    const NodeId row = shape_.rows[index];
    shape_.rows.erase(shape_.rows.begin() + static_cast<std::ptrdiff_t>(index));
    by_id_.erase(std::ranges::lower_bound(by_id_, row));
  }

 private:
  /// Looks at each node that the journal noted since. False when the table's rows must be read again.
  bool catch_up(const Document& doc, NodeId table, bool excused) {
    const std::optional<std::span<const NodeId>> touched = doc.journal().since(cursor_);
    if (!touched || touched->size() > shape_.rows.size() + catch_up_slack) return false;
    std::vector<NodeId> changed;  // The children of the table whose subtrees changed.
    for (const NodeId id : *touched) {
      if (id == table) {
        if (excused) continue;
        return false;
      }
      // A node that is gone was taken from a parent, which the journal names too.
      if (doc.find(id) == nullptr) continue;
      const std::optional<NodeId> child = child_holding(doc, table, id);
      if (!child) continue;
      // A child that changed itself may be a row now, or no longer one.
      if (*child == id && listed(id) != doc.is(id, ns::w, "tr")) return false;
      if (checked_ && (changed.empty() || changed.back() != *child)) changed.push_back(*child);
    }
    std::ranges::sort(changed);
    changed.erase(std::ranges::unique(changed).begin(), changed.end());
    checked_ =
        checked_ && std::ranges::all_of(changed, [&](NodeId child) { return still_plain(doc, child); });
    settle(doc);
    return true;
  }

  void read(const Document& doc, NodeId table) {
    shape_ = Grid{.rows = text::children_named(doc, table, "tr")};
    by_id_ = shape_.rows;
    std::ranges::sort(by_id_);
    checked_ = false;
    read_ = true;
    settle(doc);
  }

  void settle(const Document& doc) {
    cursor_ = doc.journal().follow();
    revision_ = doc.revision();
  }

  bool listed(NodeId id) const { return std::ranges::binary_search(by_id_, id); }

  /// Whether a child of a table that passed `grid` still lets it pass, after edits of the child's subtree
  /// that left the child's own name, and whether it is a row, as they were.
  bool still_plain(const Document& doc, NodeId child) {
    if (doc.find_element(child) == nullptr) return true;
    if (listed(child)) {
      return !row_fault(doc, child, shape_.columns.size()) && !text::holds_revision(doc, child);
    }
    if (child == shape_.grid) {
      std::optional<std::vector<NodeId>> columns =
          doc.is(child, ns::w, "tblGrid") ? plain_columns(doc, child) : std::nullopt;
      if (!columns || columns->size() != shape_.columns.size()) return false;
      shape_.columns = *std::move(columns);
      return !text::holds_revision(doc, child);
    }
    // A table that passed holds no other element than its properties.
    return doc.is(child, ns::w, "tblPr") && !text::holds_revision(doc, child);
  }

  bool read_ = false;
  bool checked_ = false;  ///< Whether `grid` passes, with the grid and columns in `shape_`.
  std::uint64_t revision_ = 0;
  xml::Journal::Cursor cursor_;
  Grid shape_;
  std::vector<NodeId> by_id_;  ///< The rows, by id.
};

/// The tables of one tree that a call has asked about.
struct TreeShapes {
  std::mutex mutex;
  xml::NodeEntries<Shape> tables;
};

Shapes::Shapes(const Document& doc) : doc_(doc), tree_(doc.annex().get<TreeShapes>()), lock_(tree_.mutex) {}

std::span<const NodeId> Shapes::rows(NodeId table) {
  Shape& shape = tree_.tables(doc_, table);
  shape.bring_up_to_date(doc_, table, false);
  return shape.rows();
}

const Grid& Shapes::grid(NodeId table) {
  Shape& shape = tree_.tables(doc_, table);
  shape.bring_up_to_date(doc_, table, false);
  return shape.grid(doc_, table);
}

void Shapes::inserted_row(NodeId table, std::size_t index, NodeId row) {
  Shape& shape = tree_.tables.at(table);
  shape.insert(index, row);
  shape.bring_up_to_date(doc_, table, true);
}

void Shapes::removed_row(NodeId table, std::size_t index) {
  Shape& shape = tree_.tables.at(table);
  shape.remove(index);
  shape.bring_up_to_date(doc_, table, true);
}

}  // namespace tavix::tables
