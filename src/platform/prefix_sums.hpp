#pragma once

#include <bit>
#include <cstddef>
#include <vector>

namespace tavix {

/// A sequence of counts whose running totals stay cheap to read as single counts change: each read and each
/// change costs the logarithm of the length.
class PrefixSums {
 public:
  /// Replaces the sequence. Linear.
  void assign(const std::vector<std::size_t>& counts) {
    tree_.assign(counts.size() + 1, 0);
    for (std::size_t index = 0; index < counts.size(); ++index) {
      tree_[index + 1] += counts[index];
      const std::size_t up = index + 1 + lowest_bit(index + 1);
      if (up < tree_.size()) tree_[up] += tree_[index + 1];
    }
  }

  bool operator==(const PrefixSums&) const = default;

  std::size_t size() const noexcept { return tree_.empty() ? 0 : tree_.size() - 1; }

  /// Raises or lowers one count, which must not fall below zero.
  void add(std::size_t index, std::ptrdiff_t delta) noexcept {
    for (std::size_t node = index + 1; node < tree_.size(); node += lowest_bit(node)) {
      tree_[node] += static_cast<std::size_t>(delta);
    }
  }

  /// The total of the counts before `index`.
  std::size_t before(std::size_t index) const noexcept {
    std::size_t total = 0;
    for (std::size_t node = index; node > 0; node -= lowest_bit(node)) total += tree_[node];
    return total;
  }

  std::size_t total() const noexcept { return before(size()); }

  /// The first index whose total, itself included, reaches `target`; `size()` when none does.
  std::size_t first_reaching(std::size_t target) const noexcept {
    if (target == 0) return 0;
    std::size_t index = 0;
    for (std::size_t step = std::bit_floor(tree_.size()); step > 0; step /= 2) {
      if (index + step < tree_.size() && tree_[index + step] < target) {
        index += step;
        target -= tree_[index];
      }
    }
    return index;
  }

 private:
  static std::size_t lowest_bit(std::size_t node) noexcept { return node & (~node + 1); }

  std::vector<std::size_t> tree_;  ///< One-based: node i holds the counts of (i - lowest_bit(i), i].
};

}  // namespace tavix
