#include "tables/grid.hpp"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "platform/containers.hpp"
#include "text/revision_markup.hpp"
#include "text/word.hpp"

namespace tavix::tables {
namespace {

/// Whether every element child of `parent` is a Word element with one of those names.
bool holds_only(const Document& doc, NodeId parent, std::initializer_list<std::string_view> names) {
  return std::ranges::all_of(doc.element_children(parent),
                             [&](NodeId child) { return is_one_of(text::name(doc, child), names); });
}

/// Whether the `properties` of a row or cell take it off the plain grid.
bool is_merged(const Document& doc, NodeId id, std::string_view properties) {
  const auto merges = [&](NodeId property) {
    return is_one_of(text::name(doc, property), {"gridSpan", "vMerge", "hMerge", "gridBefore", "gridAfter"});
  };
  return std::ranges::any_of(doc.children(id), [&](NodeId child) {
    return doc.is(child, ns::w, properties) && std::ranges::any_of(doc.children(child), merges);
  });
}

}  // namespace

std::optional<std::vector<NodeId>> plain_columns(const Document& doc, NodeId grid) {
  std::vector<NodeId> columns = text::children_named(doc, grid, "gridCol");
  if (columns.empty() || !holds_only(doc, grid, {"gridCol"})) return std::nullopt;
  return columns;
}

std::optional<std::string_view> row_fault(const Document& doc, NodeId row, std::size_t columns) {
  const std::vector<NodeId> cells = text::children_named(doc, row, "tc");
  if (cells.size() != columns || !holds_only(doc, row, {"tc", "trPr"})) {
    return "Only rectangular tables are supported";
  }
  if (is_merged(doc, row, "trPr") ||
      std::ranges::any_of(cells, [&](NodeId cell) { return is_merged(doc, cell, "tcPr"); })) {
    return "Merged or offset cells require explicit grid editing";
  }
  return std::nullopt;
}

Grid grid(const Document& doc, NodeId table) {
  const std::vector<NodeId> grids = text::children_named(doc, table, "tblGrid");
  Grid shape{.rows = text::children_named(doc, table, "tr")};
  if (grids.size() != 1 || shape.rows.empty()) {
    throw Error::unsupported("Table needs one grid and at least one row");
  }

  shape.grid = grids.front();
  std::optional<std::vector<NodeId>> columns = plain_columns(doc, shape.grid);
  if (!columns) throw Error::unsupported("Unsupported table grid");
  shape.columns = *std::move(columns);
  if (!holds_only(doc, table, {"tblPr", "tblGrid", "tr"})) {
    throw Error::unsupported("Table contains unsupported structural children");
  }
  for (const NodeId row : shape.rows) {
    if (const auto fault = row_fault(doc, row, shape.columns.size())) throw Error::unsupported("{}", *fault);
  }
  if (text::holds_revision(doc, table)) {
    throw Error::unsupported("Revised tables require explicit acceptance/rejection first");
  }
  return shape;
}

void check_removal(const Document& doc, std::span<const NodeId> nodes) {
  for (const NodeId node : nodes) {
    for (const NodeId id : doc.descendants(node)) {
      const std::string_view local = text::name(doc, id);
      if (text::range_marker(local) || local == "commentReference") {
        throw Error::unsupported("Remove or relocate bookmarks/comments before deleting their table cells");
      }
    }
  }
}

}  // namespace tavix::tables
