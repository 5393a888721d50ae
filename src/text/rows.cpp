#include "text/rows.hpp"

#include "platform/containers.hpp"
#include "text/revision_markup.hpp"
#include "text/word.hpp"

namespace tavix::text {
namespace {

bool hides_mark(const Document& doc, NodeId paragraph, View view) {
  const std::vector<NodeId> revisions = marks(doc, paragraph);
  return revisions.size() == 1 && name(doc, revisions.front()) == (view == View::current ? "del" : "ins");
}

/// Reads the rows of a story in order, into one `Row` whose memory it reuses.
class RowReader {
 public:
  RowReader(const Document& doc, NodeId story, View view, Detail detail, const RowVisitor& visit)
      : doc_(doc), story_(story), view_(view), detail_(detail), visit_(visit) {}

  void read_all() {
    if (name(doc_, story_) == "p") {
      read_row(story_);
    } else {
      read_blocks(story_);
    }
  }

 private:
  bool read_blocks(NodeId parent) {
    bool joins_next = false;
    for (const NodeId id : doc_.children(parent)) {
      if (doc_.find_element(id) == nullptr) continue;
      const std::string_view local = name(doc_, id);
      if (joins_next && local == "p") --next_start_;
      if (!read_block(id, local)) return false;
      joins_next = local == "p" && hides_mark(doc_, id, view_);
    }
    return true;
  }

  bool read_block(NodeId id, std::string_view local) {
    if (local == "p") return read_row(id);
    if (container(local)) return read_blocks(id);
    if (is_one_of(local, {"pPr", "trPr", "tcPr", "tblPr", "sectPr", "tblGrid"})) return true;
    return read_row(std::nullopt);
  }

  bool read_row(std::optional<NodeId> paragraph) {
    row_.paragraph = paragraph;
    row_.start = next_start_;
    if (paragraph) {
      project(doc_, *paragraph, view_, detail_, row_.projection);
    } else {
      row_.projection.clear();
      row_.projection.push();
      row_.projection.protected_.push_back({0, 1, Protected::Kind::opaque});
    }
    next_start_ = row_.end() + 1;
    return visit_(row_);
  }

  const Document& doc_;
  NodeId story_;
  View view_;
  Detail detail_;
  const RowVisitor& visit_;
  Row row_;
  std::size_t next_start_ = 0;
};

}  // namespace

void scan_rows(const Document& doc, NodeId story, View view, Detail detail, const RowVisitor& visit) {
  RowReader(doc, story, view, detail, visit).read_all();
}

std::optional<std::size_t> row_start(const Document& doc, NodeId story, View view, NodeId paragraph) {
  std::optional<std::size_t> start;
  scan_rows(doc, story, view, Detail::text, [&](const Row& row) {
    if (row.paragraph == paragraph) start = row.start;
    return !start;
  });
  return start;
}

std::vector<Row> window(const Document& doc, NodeId story, View view, std::size_t start, std::size_t end) {
  std::vector<Row> rows;
  scan_rows(doc, story, view, Detail::text, [&](const Row& row) {
    if (row.start > end) return false;
    if (row.end() >= start) {
      rows.push_back(row.paragraph ? Row{row.paragraph, row.start, paragraph(doc, *row.paragraph, view)}
                                   : row);
    }
    return true;
  });
  return rows;
}

}  // namespace tavix::text
