#include "text/selection.hpp"

#include <algorithm>

#include "platform/containers.hpp"
#include "text/checks.hpp"
#include "text/fields.hpp"
#include "text/revision_markup.hpp"
#include "text/word.hpp"

namespace tavix::text {
namespace {

[[noreturn]] void throw_touches() {
  throw Error::unsupported("Range touches a revision, hyperlink or opaque XML boundary");
}

/// Whether a selection takes in any of a wrapper, or lies strictly inside one.
bool enters(const Protected& wrapper, const Selection& selection) noexcept {
  return wrapper.start < selection.end && selection.start < wrapper.end;
}

/// Whether a selection overlaps opaque content, touches a zero-width mark, or is a point right before either.
bool hits(const Protected& opaque, const Selection& selection) noexcept {
  if (opaque.start == opaque.end) return selection.start <= opaque.start && opaque.start <= selection.end;
  return selection.start < opaque.end &&
         (opaque.start < selection.end || (selection.empty() && opaque.start == selection.start));
}

bool forbids(const Protected& range, const Selection& selection) noexcept {
  if (range.kind == Protected::Kind::wrapper) return enters(range, selection);
  const bool enclosed = selection.start <= range.start && range.end <= selection.end;
  const bool tolerated = selection.leniency == Leniency::lenient && enclosed;
  return hits(range, selection) && !tolerated;
}

bool crosses(const Field& field, const Selection& selection) noexcept {
  const auto [start, end] = std::pair(selection.start, selection.end);
  return field.overlaps(start, end) && !field.lies_within(start, end) && !field.result_holds(start, end);
}

/// The first plain run that does not lie wholly before `start`, or else the last plain run.
std::optional<NodeId> template_run(const Document& doc, const Projection& projection, std::size_t start) {
  const auto is_plain_run = [&](const Span& span) {
    return name(doc, span.node) == "r" && !history(doc, span.node);
  };
  const auto onward = std::ranges::partition_point(
      projection.spans, [&](const Span& span) { return span.start < start && span.end <= start; });
  const auto first = std::find_if(onward, projection.spans.end(), is_plain_run);
  if (first != projection.spans.end()) return first->node;
  const auto last = std::find_if(std::reverse_iterator(onward), projection.spans.rend(), is_plain_run);
  return last == projection.spans.rend() ? std::nullopt : std::optional(last->node);
}

Mode mode_of(const Projection& projection, std::size_t start, std::size_t end, InField in_field) {
  if (start == end) return Mode::insertion_point;
  const auto holds = [&](const Field& field) { return field.result_holds(start, end); };
  const bool in_result = in_field == InField::edit_result && std::ranges::any_of(projection.fields, holds);
  return in_result ? Mode::field_result : Mode::range;
}

/// `preflight` for a paragraph whose context is proven.
Selection select(const Document& doc, NodeId paragraph, const Projection& projection, std::size_t start,
                 std::size_t end, Leniency leniency, InField in_field) {
  if (leniency == Leniency::strict && unsafe_content(doc, paragraph)) {
    throw Error::unsupported("Content controls, textboxes and moves are unsupported");
  }
  const Selection selection{.template_ = template_run(doc, projection, start),
                            .paragraph = paragraph,
                            .start = start,
                            .end = end,
                            .leniency = leniency,
                            .mode = mode_of(projection, start, end, in_field)};
  for (const Protected& range : projection.protected_) {
    if (forbids(range, selection)) throw_touches();
  }
  for (const Field& field : projection.fields) {
    if (crosses(field, selection)) throw Error::unsupported("Range crosses a field boundary");
  }
  return selection;
}

/// Whether `id` is a wrapper around field code, or a simple field that holds one.
bool wraps_field_code(const Document& doc, NodeId id) {
  if (name(doc, id) == "fldSimple") {
    return std::ranges::any_of(doc.children(id), [&](NodeId child) { return wraps_field_code(doc, child); });
  }
  return is_one_of(name(doc, id), {"ins", "del", "hyperlink"}) && holds_field_code(doc, id);
}

/// A replacement removes only runs. Refuses one that would take away a field and leave some of its code
/// behind, in a wrapper that shows none of the selected text and so merely seems to touch it.
void check_removed_fields(const Document& doc, const Projection& projection, const Selection& selection) {
  std::size_t from = projection.spans.size();
  std::size_t to = 0;
  for (const Field& field : projection.fields) {
    if (!field.lies_within(selection.start, selection.end) || selection.stays_inside(field)) continue;
    from = std::min(from, position_under(doc, selection.paragraph, field.begin_node));
    to =
        std::max(to, position_under(doc, selection.paragraph, field.end_node.value_or(field.begin_node)) + 1);
  }
  for (std::size_t position = from; position < to; ++position) {
    if (wraps_field_code(doc, projection.spans[position].node)) throw_touches();
  }
}

/// New text goes only into the first row of a range, so a later row keeps no field that it covers.
InField in_later_row(const Projection& projection, std::size_t start, std::size_t end) {
  const bool covers_all = std::ranges::all_of(projection.fields, [&](const Field& field) {
    return !field.overlaps(start, end) || field.lies_within(start, end);
  });
  return covers_all ? InField::force_range : InField::edit_result;
}

/// Of a row among those of a range.
enum class Place : std::uint8_t { first, later };

/// Selects what a paragraph row, whose context is proven, holds of a range that is to be replaced.
Selection select_part(const Document& doc, const Row& row, std::size_t start, std::size_t end, Place place) {
  const std::size_t from = std::max(start, row.start) - row.start;
  const std::size_t to = std::min(end, row.end()) - row.start;
  const InField in_field =
      place == Place::first ? InField::edit_result : in_later_row(row.projection, from, to);
  const Selection part = select(doc, *row.paragraph, row.projection, from, to, Leniency::strict, in_field);
  check_removed_fields(doc, row.projection, part);
  return part;
}

/// Selects what each of `rows` holds of a range, after checking that they can be joined and split.
std::vector<Selection> select_rows(const Document& doc, std::span<const Row> rows, std::size_t start,
                                   std::size_t end) {
  std::vector<Selection> selections;
  selections.reserve(rows.size());
  ProvenContexts proven;
  for (const Row& row : rows) {
    if (!row.paragraph) throw Error::unsupported("Range crosses opaque content");
    const Keep keep = &row == &rows.back() ? Keep::mark_and_properties : Keep::nothing;
    check_paragraph(doc, *row.paragraph, keep, &proven);
    if (!selections.empty() && !adjacent(doc, selections.back().paragraph, *row.paragraph)) {
      throw Error::unsupported("Range crosses a table/container boundary");
    }
    selections.push_back(select_part(doc, row, start, end, selections.empty() ? Place::first : Place::later));
  }
  return selections;
}

}  // namespace

void throw_outside_story() { throw Error::invalid("Range positions are outside the story"); }

Selection preflight(const Document& doc, NodeId paragraph, const Projection& projection, std::size_t start,
                    std::size_t end, Leniency leniency, InField in_field) {
  context(doc, paragraph);
  return select(doc, paragraph, projection, start, end, leniency, in_field);
}

Parts prepare_parts(const Document& doc, NodeId story, std::size_t start, std::size_t end, Lines lines) {
  return prepare_parts(doc, window(doc, story, View::current, start, end), start, end, lines);
}

Parts prepare_parts(const Document& doc, std::span<const Row> rows, std::size_t start, std::size_t end,
                    Lines lines) {
  if (start > end || end > (rows.empty() ? 0 : rows.back().end())) throw_outside_story();
  if (rows.empty()) throw Error::unsupported("Range touches an opaque paragraph boundary");

  const auto first = std::ranges::lower_bound(rows, start, {}, &Row::end);
  const auto last = std::ranges::lower_bound(rows, end, {}, &Row::end);
  expect(first->start <= start, "The rows include the window of the range");
  if (lines == Lines::single && last->paragraph && last->holds(start, end)) {
    context(doc, *last->paragraph);
    return {.selections = {select_part(doc, *last, start, end, Place::first)}, .row_by_row = false};
  }
  return {.selections = select_rows(doc, {first, last + 1}, start, end), .row_by_row = true};
}

}  // namespace tavix::text
