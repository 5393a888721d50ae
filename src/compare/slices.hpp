#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "xml/document.hpp"

namespace tavix::compare {

/// A paragraph, and the offset at which its text starts in some longer text.
struct Slice {
  NodeId paragraph;
  std::size_t start;
};

/// The index of the last of `slices` that starts at or before `offset`. Requires that there is one.
std::size_t slice_at(std::span<const Slice> slices, std::size_t offset);

/// Every edit reads the whole of its paragraph, so many edits in a long one would take quadratic time. This
/// stands a row of short paragraphs in its place while they are made. It cuts only where an edit starts, and
/// so splits no run that the edits would leave whole.
class Slicer {
 public:
  explicit Slicer(Document& doc) : doc_(doc) {}

  /// Divides a paragraph, given the rising offsets at which its edits start, into slices that hold few each.
  /// No field is divided. The last slice keeps the id and the mark; the others copy its properties.
  std::vector<Slice> divide(Slice whole, std::span<const std::size_t> edits);

  /// Makes whole all that was divided. A paragraph break that an edit put into a slice stays.
  void rejoin();

 private:
  void halve(Slice whole, std::span<const std::size_t> seams, std::vector<Slice>& slices);

  Document& doc_;
  std::vector<NodeId> fronts_;  ///< The slices that end at a seam.
};

}  // namespace tavix::compare
