#include "text/isolate.hpp"

#include <algorithm>
#include <ranges>
#include <span>
#include <utility>

#include "platform/containers.hpp"
#include "text/fields.hpp"
#include "text/runs.hpp"
#include "text/split_point.hpp"
#include "text/word.hpp"

namespace tavix::text {
namespace {

/// Turns the simple fields that a selection cuts or takes apart into complex ones, and projects the result.
Projection expand_crossed_fields(Document& doc, const Selection& selection) {
  Projection projection = paragraph(doc, selection.paragraph);
  const std::uint64_t revision = doc.revision();
  for (const Field& field : projection.fields) {
    if (field.end_node || !field.overlaps(selection.start, selection.end)) continue;
    if (selection.leniency == Leniency::strict || !field.lies_within(selection.start, selection.end)) {
      expand_field(doc, field.begin_node);
    }
  }
  if (doc.revision() != revision) {
    project(doc, selection.paragraph, View::current, Detail::layout, projection);
  }
  return projection;
}

std::vector<NodeId> selected_runs(const Document& doc, std::span<const Span> between,
                                  const Selection& selection) {
  std::vector<NodeId> runs;
  for (const Span& span : between) {
    const bool overlaps = span.start < selection.end && selection.start < span.end;
    if (name(doc, span.node) == "r" && (overlaps || holds_field_code(doc, span.node))) {
      runs.push_back(span.node);
    }
  }
  return runs;
}

bool is_kept(std::string_view local, References references) {
  if (local == "commentReference") return references != References::leave;
  return references == References::keep_all && (local == "footnoteReference" || local == "endnoteReference");
}

/// Moves the kept references of `run`, in their order, into a run of its own right after it, with its
/// properties.
void move_references_out(Document& doc, NodeId run, References kept) {
  const std::vector<NodeId> references = to_vector(
      doc.children(run) | std::views::filter([&](NodeId id) { return is_kept(name(doc, id), kept); }));
  if (references.empty()) return;
  const Document empty_run = run_shell(doc, run);
  const auto [parent, index] = doc.position(run);
  const NodeId home = doc.import_at(empty_run, *parent, index + 1);
  doc.move_nodes(references, home, doc.children(home).size());
}

}  // namespace

std::size_t boundary(Document& doc, NodeId paragraph, std::size_t offset) {
  Projection projection = text::paragraph(doc, paragraph);
  const Selection point{std::nullopt, paragraph, offset, offset, Leniency::strict, Mode::insertion_point};
  return split_point(doc, projection, point, offset);
}

Isolated isolate(Document& doc, const Selection& selection, References references) {
  Projection projection = expand_crossed_fields(doc, selection);
  const std::size_t start = split_point(doc, projection, selection, selection.start);
  const std::size_t end = selection.empty() ? start : split_point(doc, projection, selection, selection.end);

  std::vector<NodeId> runs =
      selected_runs(doc, std::span(projection.spans).subspan(start, end - start), selection);
  if (references != References::leave) {
    for (const NodeId run : runs) move_references_out(doc, run, references);
  }
  return {selection.template_, std::move(runs), selection.paragraph, start, end};
}

void check_isolable(const Document& doc, Selection selection) {
  try_on_copy(doc, selection, [](Document& copy, const Selection& in_copy) { isolate(copy, in_copy); });
}

xml::Growth growth_since(const Document& copy, std::size_t first, std::size_t context_before) {
  // The copy's elements carry what they would in the tree, a run's own declarations included, so the
  // namespace context that the edit added to the copy is what it will add to the tree.
  xml::Growth growth{.nodes = copy.slot_count() - first,
                     .context = copy.context_size() - std::min(context_before, copy.context_size())};
  for (const NodeId id : copy.descendants(copy.root())) {
    growth.depth = std::max(growth.depth, copy.depth(id) - 1);
  }
  return growth;
}

std::vector<Isolated> isolate_for_removal(Document& doc, std::span<const Selection> selections,
                                          References references) {
  std::vector<Isolated> parts;
  parts.reserve(selections.size());
  for (const Selection& selection : selections) {
    parts.push_back(isolate(doc, selection, references));
  }
  return parts;
}

}  // namespace tavix::text
