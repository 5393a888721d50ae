#include "compare/slices.hpp"

#include <algorithm>
#include <ranges>

#include "platform/containers.hpp"
#include "text/isolate.hpp"
#include "text/paragraph_edits.hpp"
#include "text/word.hpp"

namespace tavix::compare {
namespace {

constexpr std::size_t edits_per_slice = 12;

/// For each offset of a paragraph, whether an edit that starts there does not depend on what comes before.
std::vector<bool> free_offsets(const text::Projection& projection) {
  std::vector<bool> free(projection.length + 1, true);
  const auto bind = [&](std::size_t start, std::size_t end) {
    std::fill(free.begin() + start, free.begin() + std::min(end, projection.length) + 1, false);
  };
  for (const text::Field& field : projection.fields) bind(field.start, field.end);
  for (const text::Protected& range : projection.protected_) {
    if (range.kind == text::Protected::Kind::opaque) bind(range.start, range.end);
  }
  free.front() = false;
  free.back() = false;
  return free;
}

}  // namespace

std::size_t slice_at(std::span<const Slice> slices, std::size_t offset) {
  return std::ranges::upper_bound(slices, offset, {}, &Slice::start) - slices.begin() - 1;
}

std::vector<Slice> Slicer::divide(Slice whole, std::span<const std::size_t> edits) {
  if (edits.size() <= edits_per_slice) return {whole};
  const std::vector<bool> free = free_offsets(text::paragraph(doc_, whole.paragraph));
  std::vector<std::size_t> seams = to_vector(edits);
  std::erase_if(seams, [&](std::size_t offset) { return !free[offset - whole.start]; });

  std::vector<Slice> slices;
  halve(whole, seams, slices);
  for (const Slice& slice : std::span(slices).first(slices.size() - 1)) fronts_.push_back(slice.paragraph);
  return slices;
}

void Slicer::halve(Slice whole, std::span<const std::size_t> seams, std::vector<Slice>& slices) {
  if (seams.size() <= edits_per_slice) {
    slices.push_back(whole);
    return;
  }
  const std::size_t middle = seams.size() / 2;
  const std::size_t position = text::boundary(doc_, whole.paragraph, seams[middle] - whole.start);
  halve({text::split_at(doc_, whole.paragraph, position), whole.start}, seams.first(middle), slices);
  halve({whole.paragraph, seams[middle]}, seams.subspan(middle + 1), slices);
}

void Slicer::rejoin() {
  std::vector<NodeId> chain;
  for (std::size_t index = 0; index < fronts_.size(); ++index) {
    chain.push_back(fronts_[index]);
    const NodeId next = *text::next_element(doc_, fronts_[index]);
    if (index + 1 < fronts_.size() && fronts_[index + 1] == next) continue;
    text::move_content(doc_, chain, next);
    for (const NodeId emptied : std::views::reverse(chain)) doc_.remove(emptied);
    chain.clear();
  }
  fronts_.clear();
}

}  // namespace tavix::compare
