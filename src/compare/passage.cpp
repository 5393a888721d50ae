#include "compare/passage.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/unicode.hpp"
#include "text/runs.hpp"

namespace tavix::compare {

void Passage::append(NodeId paragraph, const text::Projection& projection) {
  if (!lines_.empty()) {
    text_ += '\n';
    ++length_;
  }
  lines_.push_back({paragraph, length_});
  text_ += projection.text;

  const std::vector<std::string_view> pieces = text::split_lines(projection.text);
  for (const std::string_view piece : std::span(pieces).first(pieces.size() - 1)) {
    length_ += unicode::length(piece);
    feeds_.push_back(length_++);
  }
  length_ += unicode::length(pieces.back());
}

void Passage::slice(Slicer& slicer, std::span<const std::size_t> edits) {
  std::vector<Slice> slices;
  for (std::size_t index = 0; index < lines_.size(); ++index) {
    const std::size_t count = std::ranges::upper_bound(edits, end(index)) - edits.begin();
    std::ranges::copy(slicer.divide(lines_[index], edits.first(count)), std::back_inserter(slices));
    edits = edits.subspan(count);
  }
  lines_ = std::move(slices);
}

bool Passage::keeps_breaks_apart(std::span<const Hunk> changes, const Passage& revised) const {
  std::vector<std::size_t> kept;
  for (const std::size_t feed : feeds_) {
    const auto next = std::ranges::upper_bound(changes, feed, {}, &Hunk::old_start);
    const Hunk before = next == changes.begin() ? Hunk{} : *std::prev(next);
    if (feed >= before.old_end) kept.push_back(feed - before.old_end + before.new_end);
  }
  return kept == revised.feeds_;
}

}  // namespace tavix::compare
