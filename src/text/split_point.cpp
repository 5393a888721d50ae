#include "text/split_point.hpp"

#include <algorithm>
#include <optional>

#include "platform/containers.hpp"
#include "text/revision_markup.hpp"
#include "text/runs.hpp"
#include "text/word.hpp"

namespace tavix::text {
namespace {

[[noreturn]] void throw_protected() { throw Error::unsupported("Boundary is inside protected XML"); }

/// The child positions that leave every field character at an offset on the right side of the split point.
class FieldEdges {
 public:
  FieldEdges(const Document& doc, const Projection& projection, const Selection& selection,
             std::size_t offset)
      : doc_(doc), projection_(projection), paragraph_(selection.paragraph), offset_(offset) {
    for (const Field& field : projection.fields) {
      if (selection.stays_inside(field)) {
        if (field.result_start == offset && field.end_node) keep_after_opening(field);
        if (field.result_end == offset) keep_before(field.end_node);
      } else {
        if (field.start == offset) keep_before(field.begin_node);
        if (field.end == offset) keep_after(field.end_node);
      }
    }
    for (const Field& field : projection.open) {
      if (field.start == offset) keep_before(field.begin_node);
    }
  }

  /// None when no field decides. Refuses when a field character shares its run with text, or with
  /// another such character, that belongs on the other side.
  std::optional<std::size_t> snapped() const {
    const std::optional<std::size_t> position = highest_ ? highest_ : lowest_;
    if (position && (position < lowest_ || offset_at(*position) != offset_)) throw_protected();
    return highest_ || lowest_ != open_code_ ? position : std::nullopt;
  }

 private:
  void keep_after_opening(const Field& field) {
    keep_after(field.separate_node.value_or(field.begin_node));
    if (field.separate_node) return;
    if (const auto index = position_of(field.begin_node)) open_code_ = std::max(open_code_, {*index + 1});
  }

  void keep_after(std::optional<NodeId> node) {
    if (const auto index = position_of(node)) lowest_ = std::max(*index + 1, lowest_.value_or(0));
  }

  void keep_before(std::optional<NodeId> node) {
    if (const auto index = position_of(node)) highest_ = std::min(*index, highest_.value_or(*index));
  }

  /// The position of a child of the paragraph. For a node further down, that of its wrapper, unless the
  /// wrapper shows text and so has edges of its own.
  std::optional<std::size_t> position_of(std::optional<NodeId> node) const {
    if (!node) return std::nullopt;
    const std::size_t index = position_under(doc_, paragraph_, *node);
    const Span& span = projection_.spans[index];
    return span.node == node || span.start == span.end ? std::optional(index) : std::nullopt;
  }

  std::size_t offset_at(std::size_t position) const {
    return position < projection_.spans.size() ? projection_.spans[position].start : projection_.length;
  }

  const Document& doc_;
  const Projection& projection_;
  NodeId paragraph_;
  std::size_t offset_;
  std::optional<std::size_t> lowest_;
  std::optional<std::size_t> highest_;
  /// Right after the begin of a field without a separator. No place to stop, for its instruction follows.
  std::optional<std::size_t> open_code_;
};

/// Splits the run of `span` at an offset of its paragraph.
void split_span(Document& doc, const Projection& projection, const Span& span, std::size_t offset) {
  if (name(doc, span.node) != "r" || history(doc, span.node)) throw_protected();
  // The object character of an empty field has an offset, but is the text of no child of the run.
  const auto objects = std::ranges::count_if(projection.fields, [&](const Field& field) {
    return field.end_node == span.node && field.result_end < field.end && field.end <= offset;
  });
  split_run(doc, span.node, offset - span.start - objects);
}

}  // namespace

std::size_t split_point(Document& doc, Projection& projection, const Selection& selection,
                        std::size_t offset) {
  if (offset > projection.length) throw Error::unsupported("Cannot place a boundary inside opaque XML");
  if (const auto position = FieldEdges(doc, projection, selection, offset).snapped()) return *position;

  const auto next = std::ranges::find_if(projection.spans, [&](const Span& span) {
    return offset < span.end || (span.start == offset && selection.mode == Mode::insertion_point &&
                                 is_one_of(name(doc, span.node), {"bookmarkStart", "commentRangeStart"}));
  });
  const std::size_t position = next - projection.spans.begin();
  if (next == projection.spans.end() || next->start == offset) return position;

  split_span(doc, projection, *next, offset);
  project(doc, selection.paragraph, View::current, Detail::layout, projection);
  return position + 1;
}

}  // namespace tavix::text
