#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xml/document.hpp"

/// New tables, rows and cells, each built as a document of its own. A text that `text::run_text` refuses, its
/// newlines aside, is refused here too.
namespace tavix::tables {

/// The text of each cell of one row.
using RowValues = std::vector<std::string>;

/// A cell with one paragraph for each line of `text`. It is formatted like the cell `template_` of `doc`,
/// that cell's first paragraph and that paragraph's first run.
Document cell(const Document& doc, std::optional<NodeId> template_, std::string_view text);

/// A row formatted like the row `template_` of `doc`. Requires one value for each of its cells.
Document row(const Document& doc, NodeId template_, const RowValues& values);

/// An unformatted table. Throws `Invalid` unless it has rows and columns, all widths are positive, and each
/// row has one value for each width.
Document table(std::span<const RowValues> values, std::span<const std::int64_t> widths);

}  // namespace tavix::tables
