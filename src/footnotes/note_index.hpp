#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "xml/document.hpp"

/// The notes of a footnotes part by number and kind, kept with the part's tree.
namespace tavix::footnotes {

struct NoteSurvey {
  bool has_separator = false;
  bool has_continuation_separator = false;
  std::optional<std::int64_t> largest;  ///< Of the numbers that read as integers.
  bool has_minus_one = false;
  bool has_zero = false;
};

/// From the index brought up to date, or from a walk through the notes where none is kept yet. Requires the
/// tree's shared or exclusive lock.
NoteSurvey survey_notes(const Document& doc);

/// The first regular note of that number in document order.
std::optional<NodeId> regular_note_numbered(const Document& doc, std::int64_t number);

}  // namespace tavix::footnotes
