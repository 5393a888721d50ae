#include "tables/table.hpp"

#include <ranges>
#include <span>
#include <utility>

#include "schema/order.hpp"
#include "tables/grid.hpp"
#include "tables/shapes.hpp"
#include "text/word.hpp"

namespace tavix::tables {
namespace {

/// Where `index` points in a list of `size` entries, counting from the end when negative.
std::size_t effective_index(std::size_t size, std::int64_t index) {
  const std::int64_t effective = index < 0 ? index + static_cast<std::int64_t>(size) : index;
  if (effective < 0 || std::cmp_greater_equal(effective, size)) throw Error::index("{}", index);
  return static_cast<std::size_t>(effective);
}

/// Indexes as Python does.
NodeId indexed(std::span<const NodeId> ids, std::int64_t index) {
  return ids[effective_index(ids.size(), index)];
}

/// Where a new row, column or cell goes: before the neighbour that it is modelled on, or after the last.
class Slot {
 public:
  Slot(std::span<const NodeId> siblings, std::size_t index) : appending_(index == siblings.size()) {
    if (index > siblings.size()) throw Error::index("{}", index);
    neighbour_ = appending_ ? siblings.back() : siblings[index];
  }

  NodeId neighbour() const noexcept { return neighbour_; }

  /// Throws what `fill` would.
  void check(const Document& doc, const Document& content) const {
    const NodeId root = content.root();
    doc.check_import(content, {&root, 1}, doc.parent(neighbour_), 0);
  }

  NodeId fill(Document& doc, const Document& content) const {
    const auto [parent, index] = doc.position(neighbour_);
    return doc.import_at(content, *parent, appending_ ? index + 1 : index);
  }

 private:
  bool appending_;
  NodeId neighbour_{};
};

/// The paragraph that ends a cell, where nothing but range markers follows it.
std::optional<NodeId> closing_paragraph(const Document& doc, NodeId cell) {
  for (const NodeId id : doc.element_children(cell) | std::views::reverse) {
    if (doc.is(id, ns::w, "p")) return id;
    if (!text::range_marker(text::name(doc, id))) break;
  }
  return std::nullopt;
}

std::size_t default_position(Document& doc, NodeId parent) {
  if (doc.is(parent, ns::w, "tc")) {
    if (const auto paragraph = closing_paragraph(doc, parent)) return doc.position(*paragraph).index;
  }
  return schema::insertion_position(doc, parent, ns::w, "tbl");
}

}  // namespace

Table Table::existing(Xml xml, NodeId node_id) {
  if (!xml.read()->is(node_id, ns::w, "tbl")) throw Error::invalid("Table requires a live w:tbl Element");
  return {std::move(xml), node_id};
}

Table Table::add(Xml xml, NodeId parent, const std::vector<RowValues>& values,
                 const std::vector<std::int64_t>& widths, std::optional<std::size_t> index) {
  const Document built = table(values, widths);
  const NodeId id = xml.edit([&](Document& doc) {
    if (!text::block_container(text::name(doc, parent))) {
      throw Error::invalid("Expected a block-content container");
    }
    // An arena that would double more than once is given its size at one go.
    if (built.slot_count() > doc.slot_count()) doc.reserve(doc.slot_count() + built.slot_count());
    return doc.import_at(built, parent, index ? *index : default_position(doc, parent));
  });
  return {std::move(xml), id};
}

std::vector<NodeId> Table::rows() const { return text::children_named(*xml.read(), node_id, "tr"); }

std::vector<NodeId> Table::cells(std::int64_t row) const {
  const xml::XmlRead doc = xml.read();
  return text::children_named(*doc, indexed(Shapes(*doc).rows(node_id), row), "tc");
}

NodeId Table::insert_row(std::size_t index, const std::optional<RowValues>& values) const {
  return xml.edit([&](Document& doc) {
    Shapes shapes(doc);
    const Grid& shape = shapes.grid(node_id);
    const Slot slot(shape.rows, index);
    const RowValues texts = values.value_or(RowValues(shape.columns.size()));
    if (texts.size() != shape.columns.size()) throw Error::invalid("Row values must match the column grid");
    const NodeId added = slot.fill(doc, row(doc, slot.neighbour(), texts));
    shapes.inserted_row(node_id, index, added);
    return added;
  });
}

std::vector<NodeId> Table::insert_column(std::size_t index) const {
  return xml.edit([&](Document& doc) {
    Shapes shapes(doc);
    const Grid& shape = shapes.grid(node_id);
    const Slot grid_slot(shape.columns, index);
    const Document column = doc.subtree(grid_slot.neighbour());

    std::vector<std::pair<Slot, Document>> planned;
    std::size_t new_nodes = column.slot_count();
    for (const NodeId each : shape.rows) {
      const Slot slot(text::children_named(doc, each, "tc"), index);
      Document content = cell(doc, slot.neighbour(), "");
      slot.check(doc, content);
      new_nodes += content.slot_count();
      planned.emplace_back(slot, std::move(content));
    }
    doc.capacity(new_nodes);  // Running out halfway would leave the table ragged.

    grid_slot.fill(doc, column);
    std::vector<NodeId> inserted;
    inserted.reserve(planned.size());
    for (const auto& [slot, content] : planned) inserted.push_back(slot.fill(doc, content));
    return inserted;
  });
}

void Table::delete_row(std::int64_t index) const {
  xml.edit([&](Document& doc) {
    Shapes shapes(doc);
    const Grid& shape = shapes.grid(node_id);
    if (shape.rows.size() == 1) throw Error::invalid("Delete the table element to remove its last row");
    const std::size_t doomed = effective_index(shape.rows.size(), index);
    check_removal(doc, {&shape.rows[doomed], 1});
    doc.remove(shape.rows[doomed]);
    shapes.removed_row(node_id, doomed);
  });
}

void Table::delete_column(std::int64_t index) const {
  xml.edit([&](Document& doc) {
    Shapes shapes(doc);
    const Grid& shape = shapes.grid(node_id);
    if (shape.columns.size() == 1) throw Error::invalid("Delete the table element to remove its last column");
    const NodeId column = indexed(shape.columns, index);
    std::vector<NodeId> doomed;
    doomed.reserve(shape.rows.size());
    for (const NodeId each : shape.rows) {
      doomed.push_back(indexed(text::children_named(doc, each, "tc"), index));
    }
    check_removal(doc, doomed);
    doc.remove_all(doomed);
    doc.remove(column);
  });
}

}  // namespace tavix::tables
