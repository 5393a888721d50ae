#include "text/rows.hpp"

#include "platform/containers.hpp"
#include "text/revision_markup.hpp"
#include "text/row_index.hpp"
#include "text/word.hpp"

namespace tavix::text {
namespace {

bool is_story_paragraph(const Document& doc, NodeId story) { return name(doc, story) == "p"; }

/// Fills `row` for a row that starts at `start`.
void fill(const Document& doc, View view, Detail detail, std::optional<NodeId> paragraph, std::size_t start,
          Row& row) {
  row.paragraph = paragraph;
  row.start = start;
  if (paragraph) {
    project(doc, *paragraph, view, detail, row.projection);
  } else {
    row.projection.clear();
    row.projection.push();
    row.projection.protected_.push_back({0, 1, Protected::Kind::opaque});
  }
}

}  // namespace

bool hides_mark(const Document& doc, NodeId paragraph, View view) {
  const std::vector<NodeId> revisions = marks(doc, paragraph);
  return revisions.size() == 1 && name(doc, revisions.front()) == (view == View::current ? "del" : "ins");
}

void scan_rows(const Document& doc, NodeId story, View view, Detail detail, const RowVisitor& visit) {
  Row row;
  if (is_story_paragraph(doc, story)) {
    fill(doc, view, detail, story, 0, row);
    visit(row);
    return;
  }
  // The whole story is read anyway, so its index is left alone.
  std::size_t next_start = 0;
  bool hidden_mark = false;
  for_each_block(doc, story, [&](std::optional<NodeId> paragraph, bool follows_paragraph) {
    if (hidden_mark && follows_paragraph) --next_start;
    fill(doc, view, detail, paragraph, next_start, row);
    next_start = row.end() + 1;
    if (!visit(row)) return false;
    hidden_mark = paragraph && hides_mark(doc, *paragraph, view);
    return true;
  });
}

void scan_rows_from(const Document& doc, NodeId story, View view, std::size_t offset, Detail detail,
                    const RowVisitor& visit) {
  if (is_story_paragraph(doc, story)) {
    scan_rows(doc, story, view, detail, [&](const Row& row) { return row.end() < offset || visit(row); });
    return;
  }
  Row row;
  // A walk projects straight into the row.
  visit_places(
      doc, story, view, offset, detail,
      [&](const RowPlace& place) {
        if (place.projection != nullptr) {
          row.paragraph = place.paragraph;
          row.start = place.start;
        } else {
          fill(doc, view, detail, place.paragraph, place.start, row);
        }
        return visit(row);
      },
      row.projection);
}

std::size_t story_length(const Document& doc, NodeId story, View view) {
  if (is_story_paragraph(doc, story)) {
    std::size_t length = 0;
    scan_rows(doc, story, view, Detail::text, [&](const Row& row) {
      length = row.end();
      return true;
    });
    return length;
  }
  return indexed_length(doc, story, view);
}

bool story_reaches(const Document& doc, NodeId story, View view, std::size_t offset) {
  if (is_story_paragraph(doc, story)) return story_length(doc, story, view) >= offset;
  if (const std::optional<bool> kept = kept_reaches(doc, story, view, offset)) return *kept;
  // Read the way a call that goes on to read the range reads it, so that the reading after runs warm code.
  bool reached = offset == 0;
  scan_rows_from(doc, story, view, offset, Detail::text, [&](const Row&) {
    reached = true;
    return false;
  });
  return reached;
}

std::optional<std::size_t> row_start(const Document& doc, NodeId story, View view, NodeId paragraph) {
  if (is_story_paragraph(doc, story)) {
    return story == paragraph ? std::optional<std::size_t>(0) : std::nullopt;
  }
  return indexed_start(doc, story, view, paragraph);
}

std::vector<Row> window(const Document& doc, NodeId story, View view, std::size_t start, std::size_t end) {
  std::vector<Row> rows;
  scan_rows_from(doc, story, view, start, Detail::layout, [&](const Row& row) {
    if (row.start > end) return false;
    rows.push_back(row);
    return true;
  });
  return rows;
}

}  // namespace tavix::text
