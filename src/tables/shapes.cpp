#include "tables/shapes.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "text/revision_markup.hpp"
#include "text/word.hpp"
#include "xml/cache.hpp"

namespace tavix::tables {
namespace {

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
  /// With `checked`, what `grid` gives, or what it throws.
  Shape(const Document& doc, NodeId table, bool checked)
      : table_(table), shape_{.rows = text::children_named(doc, table, "tr")}, by_id_(shape_.rows) {
    // The rows of a table as parsed are in the order of their ids already.
    if (!std::ranges::is_sorted(by_id_)) std::ranges::sort(by_id_);
    serve(doc, table, checked);
  }

  /// Looks at each node that the journal noted since. False when the table's rows must be read again.
  bool catch_up(const Document& doc, std::span<const NodeId> touched) {
    return catch_up(doc, touched, false);
  }

  /// The same, where the table's child list changed as this was told.
  bool catch_up_excused(const Document& doc, std::span<const NodeId> touched) {
    return catch_up(doc, touched, true);
  }

  std::size_t size() const noexcept { return shape_.rows.size(); }

  /// Whether both give the same answers: the same rows, and the same grid where both checked the table.
  bool operator==(const Shape& other) const {
    return table_ == other.table_ && shape_.rows == other.shape_.rows && by_id_ == other.by_id_ &&
           (!checked_ || !other.checked_ ||
            (shape_.grid == other.shape_.grid && shape_.columns == other.shape_.columns));
  }

  /// Whether this says what `grid` gives, where that is asked.
  bool serves(NodeId /*table*/, bool checked) const noexcept { return checked_ || !checked; }
  void serve(const Document& doc, NodeId /*table*/, bool checked) {
    if (!checked || checked_) return;
    shape_ = tables::grid(doc, table_);
    checked_ = true;
  }

  std::span<const NodeId> rows() const noexcept { return shape_.rows; }

  /// Requires `serves(table, true)`.
  const Grid& grid() const noexcept { return shape_; }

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
  bool catch_up(const Document& doc, std::span<const NodeId> touched, bool excused) {
    std::vector<NodeId> changed;  // The children of the table whose subtrees changed.
    for (const NodeId id : touched) {
      if (id == table_) {
        if (excused) continue;
        return false;
      }
      // A node that is gone was taken from a parent, which the journal names too.
      if (doc.find(id) == nullptr) continue;
      const std::optional<NodeId> child = child_holding(doc, table_, id);
      if (!child) continue;
      // A child that changed itself may be a row now, or no longer one.
      if (*child == id && listed(id) != doc.is(id, ns::w, "tr")) return false;
      if (checked_ && (changed.empty() || changed.back() != *child)) changed.push_back(*child);
    }
    std::ranges::sort(changed);
    changed.erase(std::ranges::unique(changed).begin(), changed.end());
    checked_ =
        checked_ && std::ranges::all_of(changed, [&](NodeId child) { return still_plain(doc, child); });
    return true;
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

  NodeId table_;
  bool checked_ = false;  ///< Whether `grid` passes, with the grid and columns in `shape_`.
  Grid shape_;
  std::vector<NodeId> by_id_;  ///< The rows, by id.
};

/// The tables of one tree that a call has asked about.
struct TreeShapes {
  xml::Caches<NodeId, Shape> tables;
};

Shapes::Shapes(const Document& doc) : doc_(doc), tree_(doc.annex().get<TreeShapes>()) {}

Shapes::~Shapes() = default;

const Shape& Shapes::shape(NodeId table, bool checked) {
  doc_.check_live(table);
  std::shared_ptr<const Shape>& held = held_[table];
  held = tree_.tables(doc_, table)->get(doc_, table, checked);
  return *held;
}

std::span<const NodeId> Shapes::rows(NodeId table) { return shape(table, false).rows(); }

const Grid& Shapes::grid(NodeId table) { return shape(table, true).grid(); }

void Shapes::inserted_row(NodeId table, std::size_t index, NodeId row) {
  learn(table, [&](Shape& shape) { shape.insert(index, row); });
}

void Shapes::removed_row(NodeId table, std::size_t index) {
  learn(table, [&](Shape& shape) { shape.remove(index); });
}

template <class Change>
void Shapes::learn(NodeId table, Change&& change) {
  held_.erase(table);
  tree_.tables(doc_, table)->update(doc_, [&](Shape& shape, std::span<const NodeId> touched) {
    change(shape);
    return shape.catch_up_excused(doc_, touched);
  });
}

}  // namespace tavix::tables
