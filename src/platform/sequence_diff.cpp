#include "platform/sequence_diff.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "platform/containers.hpp"

namespace tavix {
namespace {

using Tokens = std::span<const std::string_view>;

/// A token that occurs on both sides, as a number that is the same for equal tokens.
struct Symbol {
  std::size_t code;
  std::size_t index;  ///< Of the token in its sequence.

  bool operator==(const Symbol& other) const noexcept { return code == other.code; }
};

using Symbols = std::span<const Symbol>;

/// The numbers of items with which two sequences begin alike and, after those, end alike.
struct Margins {
  template <class Item>
  Margins(std::span<const Item> left, std::span<const Item> right)
      : prefix(std::ranges::mismatch(left, right).in1 - left.begin()),
        suffix(
            std::mismatch(left.rbegin(), left.rend() - prefix, right.rbegin(), right.rend() - prefix).first -
            left.rbegin()) {}

  /// What lies between the margins of either sequence.
  template <class Item>
  std::span<const Item> inside(std::span<const Item> items) const {
    return items.subspan(prefix, items.size() - prefix - suffix);
  }

  std::size_t prefix;
  std::size_t suffix;
};

/// The tokens between the margins that can be kept at all. No common subsequence holds any other.
std::pair<std::vector<Symbol>, std::vector<Symbol>> shared_symbols(Tokens old, Tokens new_, Margins margins) {
  std::unordered_map<std::string_view, std::size_t> codes(margins.inside(old).size());
  std::vector<Symbol> left;
  for (std::size_t index = margins.prefix; index < old.size() - margins.suffix; ++index) {
    left.push_back({codes.try_emplace(old[index], codes.size()).first->second, index});
  }

  std::vector<Symbol> right;
  std::vector<bool> shared(codes.size());
  for (std::size_t index = margins.prefix; index < new_.size() - margins.suffix; ++index) {
    if (const std::size_t* code = find_value(codes, new_[index])) {
      right.push_back({*code, index});
      shared[*code] = true;
    }
  }
  std::erase_if(left, [&](Symbol symbol) { return !shared[symbol.code]; });
  return {std::move(left), std::move(right)};
}

/// One of the two sequences, with what the edit script does to each token.
class Side {
 public:
  /// At first only the margins are kept.
  Side(Tokens tokens, Margins margins) : tokens_(tokens), changed_(tokens.size()) {
    std::fill(changed_.begin() + margins.prefix, changed_.end() - margins.suffix, true);
  }

  std::size_t size() const noexcept { return tokens_.size(); }

  void keep(Symbols symbols) {
    for (const Symbol symbol : symbols) changed_[symbol.index] = false;
  }

  /// The first kept token at or after `index`, or the end.
  std::size_t next_kept(std::size_t index) const {
    while (index < size() && changed_[index]) ++index;
    return index;
  }

  /// Slides each run of changes to the front and then to the back, joining the runs that it meets. The kept
  /// tokens read the same afterwards.
  void compact() {
    for (std::size_t index = 0; index < size(); ++index) {
      if (changed_[index]) index = slide_later(slide_earlier({index, next_kept(index)})).end;
    }
  }

 private:
  struct Run {
    std::size_t start;
    std::size_t end;
  };

  Run slide_earlier(Run run) {
    while (run.start > 0 && tokens_[run.start - 1] == tokens_[run.end - 1]) {
      changed_[--run.start] = true;
      changed_[--run.end] = false;
      while (run.start > 0 && changed_[run.start - 1]) --run.start;
    }
    return run;
  }

  Run slide_later(Run run) {
    while (run.end < size() && tokens_[run.start] == tokens_[run.end]) {
      changed_[run.start++] = false;
      changed_[run.end] = true;
      run.end = next_kept(run.end);
    }
    return run;
  }

  Tokens tokens_;
  std::vector<bool> changed_;
};

/// How far a search of the edit graph has come along each diagonal x - y, from the corner where `Iterator`
/// starts. See Myers, "An O(ND) Difference Algorithm and Its Variations" (1986).
template <class Iterator>
class Frontier {
 public:
  Frontier(Iterator left, std::ptrdiff_t width, Iterator right, std::ptrdiff_t height)
      : left_(left), right_(right), width_(width), height_(height), reach_(width + height + 3, unreached) {
    at(1) = 0;
  }

  /// The diagonals on which a path of that many edits can end within the graph. Every other one is used.
  std::ptrdiff_t lowest(std::ptrdiff_t edits) const noexcept { return std::max(-edits, edits - 2 * height_); }
  std::ptrdiff_t highest(std::ptrdiff_t edits) const noexcept { return std::min(edits, 2 * width_ - edits); }

  /// Takes one more edit onto `diagonal`, follows it over equal symbols and returns the x that it reaches.
  std::ptrdiff_t advance(std::ptrdiff_t diagonal) noexcept {
    const std::ptrdiff_t limit = std::min(width_, height_ + diagonal);
    std::ptrdiff_t x = std::min(std::max(at(diagonal - 1) + 1, at(diagonal + 1)), limit);
    while (x < limit && left_[x] == right_[x - diagonal]) ++x;
    return at(diagonal) = x;
  }

  /// Whether this search has come as far as the opposite one, which stands at its `x` on its `diagonal`.
  bool meets(std::ptrdiff_t diagonal, std::ptrdiff_t x) noexcept {
    return x + at(width_ - height_ - diagonal) >= width_;
  }

 private:
  static constexpr std::ptrdiff_t unreached = -1;

  std::ptrdiff_t& at(std::ptrdiff_t diagonal) noexcept { return reach_[diagonal + height_ + 1]; }

  Iterator left_;
  Iterator right_;
  std::ptrdiff_t width_;
  std::ptrdiff_t height_;
  std::vector<std::ptrdiff_t> reach_;
};

/// Positions in both sequences that halve a shortest edit script. Requires that neither is empty and that
/// they differ at both ends.
std::pair<std::size_t, std::size_t> midpoint(Symbols left, Symbols right) {
  const std::ptrdiff_t width = std::ssize(left);
  const std::ptrdiff_t height = std::ssize(right);
  const bool odd = (width + height) % 2 != 0;
  Frontier forward(left.begin(), width, right.begin(), height);
  Frontier backward(left.rbegin(), width, right.rbegin(), height);
  for (std::ptrdiff_t edits = 0;; ++edits) {
    for (std::ptrdiff_t diagonal = forward.lowest(edits); diagonal <= forward.highest(edits); diagonal += 2) {
      const std::ptrdiff_t x = forward.advance(diagonal);
      if (odd && backward.meets(diagonal, x)) return {x, x - diagonal};
    }
    for (std::ptrdiff_t diagonal = backward.lowest(edits); diagonal <= backward.highest(edits);
         diagonal += 2) {
      const std::ptrdiff_t x = backward.advance(diagonal);
      if (!odd && forward.meets(diagonal, x)) return {width - x, height - (x - diagonal)};
    }
  }
}

/// Keeps a longest common subsequence. The recursion is as deep as the logarithm of the number of edits.
void keep_common(Symbols left, Symbols right, Side& old, Side& new_) {
  const Margins margins(left, right);
  old.keep(left.first(margins.prefix));
  old.keep(left.last(margins.suffix));
  new_.keep(right.first(margins.prefix));
  new_.keep(right.last(margins.suffix));

  left = margins.inside(left);
  right = margins.inside(right);
  if (left.empty() || right.empty()) return;
  const auto [x, y] = midpoint(left, right);
  keep_common(left.first(x), right.first(y), old, new_);
  keep_common(left.subspan(x), right.subspan(y), old, new_);
}

std::vector<Hunk> hunks(const Side& old, const Side& new_) {
  std::vector<Hunk> found;
  for (std::size_t x = 0, y = 0; x < old.size() || y < new_.size();) {
    const Hunk hunk{x, old.next_kept(x), y, new_.next_kept(y)};
    if (hunk.old_end > x || hunk.new_end > y) found.push_back(hunk);
    x = hunk.old_end + 1;
    y = hunk.new_end + 1;
  }
  return found;
}

}  // namespace

std::vector<Hunk> sequence_diff(Tokens old, Tokens new_) {
  const Margins margins(old, new_);
  Side old_side(old, margins);
  Side new_side(new_, margins);
  const auto [left, right] = shared_symbols(old, new_, margins);
  keep_common(left, right, old_side, new_side);
  old_side.compact();
  new_side.compact();
  return hunks(old_side, new_side);
}

}  // namespace tavix
