#include <algorithm>
#include <utility>

#include "platform/unicode.hpp"
#include "text/isolate.hpp"
#include "text/replacement.hpp"
#include "text/story.hpp"
#include "text/word.hpp"

namespace tavix::text {
namespace {

/// The first row that holds all of a range. Refuses an opaque one.
std::optional<Row> holding_row(const Document& doc, const Range& range) {
  for (Row& row : window(doc, range.story.element, range.story.view, range.end, range.end)) {
    if (!row.holds(range.start, range.end)) continue;
    if (!row.paragraph) throw Error::unsupported("Range contains an opaque story structure");
    return std::move(row);
  }
  return std::nullopt;
}

/// The empty range at which the new text will start. A paragraph that is split no longer holds all of it.
Range landing(const Document& doc, const Range& range, const Parts& parts) {
  const Story& story = range.story;
  if (!parts.row_by_row || name(doc, story.element) != "p") {
    return {story, range.start, range.start, range.revision};
  }
  const NodeId parent = doc.parent(story.element).value();
  const std::size_t start = row_start(doc, parent, View::current, story.element).value() + range.start;
  return {{story.xml, parent, View::current}, start, start, range.revision};
}

std::pair<Replacement, Range> plan_replacement(const Range& range, std::string_view new_text) {
  const xml::XmlRead doc = range.read();
  range.story.check_writable();
  Replacement plan = prepare_replacement(*doc, range.story.element, range.start, range.end, new_text);
  Range result = landing(*doc, range, plan.parts);
  return {std::move(plan), std::move(result)};
}

}  // namespace

xml::XmlRead Range::read() const {
  xml::XmlRead doc = story.xml.read();
  check(*doc, doc.revision());
  return doc;
}

void Range::check(const Document& doc, std::uint64_t current_revision) const {
  doc.check_live(story.element);
  if (current_revision != revision) throw Error::stale("Text range is stale; find or select it again");
}

std::string Range::text() const {
  const xml::XmlRead doc = read();
  std::string result;
  std::size_t reached = start;
  scan_rows_from(*doc, story.element, story.view, start, Detail::text, [&](const Row& row) {
    result += row.separator(reached);
    result += unicode::slice(row.projection.text, std::max(start, row.start) - row.start, end - row.start);
    reached = row.end();
    return reached < end;
  });
  return result;
}

NodeId Range::paragraph_id() const {
  const xml::XmlRead doc = read();
  const std::optional<Row> row = holding_row(*doc, *this);
  if (!row) throw Error::invalid("Range spans paragraphs");
  return *row->paragraph;
}

Selection Range::selection(const Document& doc, Leniency leniency) const {
  const std::optional<Row> row = holding_row(doc, *this);
  if (!row) throw Error::unsupported("Cross-paragraph replacement is unsupported");
  return preflight(doc, *row->paragraph, row->projection, start - row->start, end - row->start, leniency);
}

Selection Range::checked_selection(Leniency leniency) const {
  const xml::XmlRead doc = read();
  const Selection selected = selection(*doc, leniency);
  check_isolable(*doc, selected);
  return selected;
}

Range Range::replace(std::string_view new_text) const {
  auto [plan, result] = plan_replacement(*this, new_text);
  if (new_text.empty() && start == end) return *this;

  result.end += unicode::length(new_text);
  result.revision = story.xml.transact([&](xml::Transaction& transaction) {
    check(transaction.document(), transaction.revision());
    carry_out(transaction.document(), plan);
    return transaction.revision();
  });
  return result;
}

}  // namespace tavix::text
