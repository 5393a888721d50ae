#include "tables/builder.hpp"

#include <algorithm>
#include <cstddef>

#include "definitions/markup.hpp"
#include "platform/ascii.hpp"
#include "text/runs.hpp"
#include "text/word.hpp"
#include "xml/limits.hpp"

namespace tavix::tables {
namespace {

/// Appends to `parent` a copy of each child of `template_` with that name.
void copy_properties(Document& target, NodeId parent, const Document& doc, std::optional<NodeId> template_,
                     std::string_view local) {
  if (!template_) return;
  for (const NodeId id : text::children_named(doc, *template_, local)) target.import(doc, id, parent);
}

/// Appends unformatted cells. Most hold one plain text and differ in nothing else, so they are copies of one
/// model, which share its names and need no documents of their own.
class CellWriter {
 public:
  std::size_t usual_size() const noexcept { return model_.slot_count(); }

  void append(Document& doc, NodeId row, std::string_view text) {
    if (text.empty() || separators.find_in(text) < text.size()) {
      doc.import(cell(doc, std::nullopt, text), row);
    } else {
      model_.set_text(text_element_, text);
      doc.import(model_, row);
    }
  }

 private:
  static constexpr ascii::ByteSet separators{"\n\r\t\v"};

  Document model_ = cell(Document(), std::nullopt, " ");
  NodeId text_element_ = model_.element_ids().back();
};

void check_shape(std::span<const RowValues> values, std::span<const std::int64_t> widths) {
  if (widths.empty() || std::ranges::min(widths) < 1) {
    throw Error::invalid("Widths require positive integer twips");
  }
  const auto fits = [&](const RowValues& texts) { return texts.size() == widths.size(); };
  if (values.empty() || !std::ranges::all_of(values, fits)) {
    throw Error::invalid("Rows must match the nonempty column grid");
  }
}

}  // namespace

Document cell(const Document& doc, std::optional<NodeId> template_, std::string_view text) {
  const std::optional<NodeId> first_paragraph = text::child(doc, template_, "p");
  const std::optional<NodeId> first_run = text::child(doc, first_paragraph, "r");

  Document result = text::word_document("tc");
  copy_properties(result, result.root(), doc, template_, "tcPr");
  for (const std::string_view line : text::split_lines(text)) {
    const NodeId paragraph = definitions::append(result, result.root(), "p");
    copy_properties(result, paragraph, doc, first_paragraph, "pPr");
    result.import(text::run_text(doc, first_run, line), paragraph);
  }
  return result;
}

Document row(const Document& doc, NodeId template_, const RowValues& values) {
  const std::vector<NodeId> cells = text::children_named(doc, template_, "tc");
  expect(values.size() == cells.size(), "A new row has one value for each cell");

  Document result = text::shell(doc, template_, text::children_named(doc, template_, "trPr"));
  text::remove_paragraph_ids(result, result.root());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    result.import(cell(doc, cells[i], values[i]), result.root());
  }
  return result;
}

Document table(std::span<const RowValues> values, std::span<const std::int64_t> widths) {
  check_shape(values, widths);
  Document result = text::word_document("tbl");
  CellWriter cells;
  // The extra row is room for the grid.
  result.reserve(std::min((values.size() + 1) * (widths.size() * cells.usual_size() + 1), xml::max_slots));
  definitions::append(result, result.root(), "tblPr");
  const NodeId grid = definitions::append(result, result.root(), "tblGrid");
  for (const std::int64_t width : widths) {
    definitions::set_word_attribute(result, definitions::append(result, grid, "gridCol"), "w", width);
  }
  for (const RowValues& texts : values) {
    const NodeId parent = definitions::append(result, result.root(), "tr");
    for (const std::string& text : texts) cells.append(result, parent, text);
  }
  return result;
}

}  // namespace tavix::tables
