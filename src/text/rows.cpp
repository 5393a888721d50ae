#include "text/rows.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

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
/// `visit(Row&, xml::Position)` may take the row's content, and returns whether to go on.
template <class Visit>
class RowReader {
 public:
  RowReader(const Document& doc, NodeId story, View view, Detail detail, Visit visit)
      : doc_(doc), story_(story), view_(view), detail_(detail), visit_(std::move(visit)) {}

  void read_all() {
    if (name(doc_, story_) == "p") {
      read_row(story_, {});
    } else {
      read_blocks(story_, 0);
    }
  }

  /// Starts at the block in that place of a container, whose row starts at `start`.
  void read_from(xml::Position place, std::size_t start) {
    next_start_ = start;
    while (read_blocks(*place.parent, place.index) && place.parent != story_) {
      place = doc_.position(*place.parent);
      ++place.index;
    }
  }

 private:
  bool read_blocks(NodeId parent, std::size_t first) {
    const std::span<const NodeId> blocks = doc_.children(parent);
    bool joins_next = false;
    for (std::size_t index = first; index < blocks.size(); ++index) {
      const NodeId id = blocks[index];
      if (doc_.find_element(id) == nullptr) continue;
      const std::string_view local = name(doc_, id);
      if (joins_next && local == "p") --next_start_;
      if (!read_block(id, local, {parent, index})) return false;
      joins_next = local == "p" && hides_mark(doc_, id, view_);
    }
    return true;
  }

  bool read_block(NodeId id, std::string_view local, xml::Position place) {
    if (local == "p") return read_row(id, place);
    if (container(local)) return read_blocks(id, 0);
    if (is_one_of(local, {"pPr", "trPr", "tcPr", "tblPr", "sectPr", "tblGrid"})) return true;
    return read_row(std::nullopt, place);
  }

  bool read_row(std::optional<NodeId> paragraph, xml::Position place) {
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
    return visit_(row_, place);
  }

  const Document& doc_;
  NodeId story_;
  View view_;
  Detail detail_;
  Visit visit_;
  Row row_;
  std::size_t next_start_ = 0;
};

/// A reader that only measures the rows before a window, and adds those within it to `rows` in full.
auto window_reader(const Document& doc, NodeId story, View view, std::size_t start, std::size_t end,
                   std::vector<Row>& rows) {
  return RowReader(doc, story, view, Detail::text, [=, &doc, &rows](const Row& row, xml::Position) {
    if (row.start > end) return false;
    if (row.end() >= start) {
      rows.push_back(row.paragraph ? Row{row.paragraph, row.start, paragraph(doc, *row.paragraph, view)}
                                   : row);
    }
    return true;
  });
}

}  // namespace

std::vector<Row> paragraphs(const Document& doc, NodeId story, View view) {
  std::vector<Row> rows;
  RowReader(doc, story, view, Detail::layout, [&](Row& row, xml::Position) {
    rows.push_back(std::exchange(row, {}));
    return true;
  }).read_all();
  return rows;
}

void scan_rows(const Document& doc, NodeId story, View view, Detail detail,
               const std::function<bool(const Row&)>& visit) {
  RowReader(doc, story, view, detail, [&](const Row& row, xml::Position) { return visit(row); }).read_all();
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
  window_reader(doc, story, view, start, end, rows).read_all();
  return rows;
}

RowIndex::RowIndex(const Document& doc, NodeId story) : story_(story) {
  RowReader(doc, story, View::current, Detail::text, [&](const Row& row, xml::Position place) {
    if (place.parent) entries_.push_back({row.start, place});
    return true;
  }).read_all();
}

std::vector<Row> RowIndex::window(const Document& doc, std::size_t start, std::size_t end) const {
  const auto later = std::ranges::lower_bound(entries_, start, {}, &Entry::start);
  if (later == entries_.begin()) return text::window(doc, story_, View::current, start, end);

  const Entry& anchor = *std::prev(later);
  std::vector<Row> rows;
  window_reader(doc, story_, View::current, start, end, rows).read_from(anchor.place, anchor.start);
  return rows;
}

}  // namespace tavix::text
