#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "text/rows.hpp"

/// Turns offsets of the current view into targets that are safe to edit, or throws what stands in the way.
namespace tavix::text {

enum class Leniency : std::uint8_t {
  strict,
  lenient,  ///< For a caller that only encloses: the range may hold opaque objects, marks and simple fields.
};

/// What a range that lies inside the result of a field selects.
enum class InField : std::uint8_t {
  edit_result,  ///< Only text of the result; the field stays.
  force_range,  ///< An ordinary range, which takes in the field when it covers all of it.
};

enum class Mode : std::uint8_t { insertion_point, field_result, range };

/// A validated range of one paragraph. True for as long as that paragraph's text does not change.
struct Selection {
  std::optional<NodeId> template_;  ///< The run whose properties new runs copy.
  NodeId paragraph;
  std::size_t start;
  std::size_t end;
  Leniency leniency;
  Mode mode;

  bool empty() const noexcept { return start == end; }

  /// Whether an edit takes place inside the result of `field`, which therefore stays.
  bool stays_inside(const Field& field) const noexcept {
    return field.overlaps(start, end) && field.result_holds(start, end) &&
           (mode == Mode::field_result || !field.lies_within(start, end));
  }
};

/// Validates a range of a paragraph, given its projection in the current view.
Selection preflight(const Document& doc, NodeId paragraph, const Projection& projection, std::size_t start,
                    std::size_t end, Leniency leniency = Leniency::strict,
                    InField in_field = InField::edit_result);

/// Whether the text that is to replace a range holds a newline.
enum class Lines : std::uint8_t { single, multiline };

struct Parts {
  std::vector<Selection> selections;  ///< One for each paragraph, in order; never empty.
  bool row_by_row;                    ///< Whether the edit joins or splits paragraphs.
};

/// Validates a range of a story for replacement.
Parts prepare_parts(const Document& doc, NodeId story, std::size_t start, std::size_t end, Lines lines);

/// The same on consecutive rows of the current view, which must include the `window` of the range.
Parts prepare_parts(const Document& doc, std::span<const Row> rows, std::size_t start, std::size_t end,
                    Lines lines);

/// Throws the `Invalid` error for offsets that are out of order or past the end of the text.
[[noreturn]] void throw_outside_story();

}  // namespace tavix::text
