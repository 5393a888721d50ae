#pragma once

#include <cstddef>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compare/slices.hpp"
#include "platform/sequence_diff.hpp"
#include "text/projection.hpp"

namespace tavix::compare {

/// The paragraphs of one side of a region as one text, with a line feed between each two.
class Passage {
 public:
  void append(NodeId paragraph, const text::Projection& projection);

  /// Stands in for the paragraph after the region, whose start a change can reach.
  void append_follower() { append({}, {}); }

  /// Gives each slice a line of its own, which leaves the text as it is. `edits` are the rising offsets at
  /// which the changes start, each past the end of the change before.
  void slice(Slicer& slicer, std::span<const std::size_t> edits);

  std::string_view text() const noexcept { return text_; }
  std::size_t line_count() const noexcept { return lines_.size(); }
  const Slice& line(std::size_t index) const { return lines_[index]; }

  /// The last offset of a line that a change can reach.
  std::size_t end(std::size_t index) const {
    return index + 1 < lines_.size() ? lines_[index + 1].start - 1 : length_;
  }

  /// The indexes of the lines that a range overlaps or touches.
  auto lines(std::size_t from, std::size_t to) const {
    return std::views::iota(slice_at(lines_, from), slice_at(lines_, to) + 1);
  }

  /// Whether `changes` lead to `revised` without inserting a line feed that is text, or taking one for the
  /// break between two paragraphs.
  bool keeps_breaks_apart(std::span<const Hunk> changes, const Passage& revised) const;

 private:
  std::string text_;
  std::size_t length_ = 0;
  std::vector<Slice> lines_;
  std::vector<std::size_t> feeds_;  ///< The offsets of the line feeds within paragraphs.
};

}  // namespace tavix::compare
