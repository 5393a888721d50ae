#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tavix::schema {

/// A set of positions in a list of children; position k means that the first k are consumed. It is kept as
/// intervals because a repeating element can end anywhere along a run of children, and listing those ends
/// would make one step cost as much as the run.
class Positions {
 public:
  /// Both ends included.
  struct Interval {
    std::size_t first;
    std::size_t last;

    bool operator==(const Interval&) const = default;
  };

  Positions() = default;
  explicit Positions(std::size_t only) { add(only); }

  void add(std::size_t position) { add({position, position}); }
  void add(Interval interval) {
    if (intervals_.empty() || !absorb(intervals_.back(), interval)) intervals_.push_back(interval);
  }
  void add(const Positions& other) {
    for (const Interval interval : other.intervals_) add(interval);
  }

  /// Sorts and joins what was added. Comparing and iterating require it.
  void normalize() {
    if (intervals_.size() < 2) return;
    std::ranges::sort(intervals_, {}, &Interval::first);
    std::size_t kept = 0;
    for (const Interval interval : intervals_) {
      if (!absorb(intervals_[kept], interval)) intervals_[++kept] = interval;
    }
    intervals_.resize(kept + 1);
  }

  bool empty() const { return intervals_.empty(); }
  bool contains(std::size_t position) const {
    return std::ranges::any_of(
        intervals_, [&](Interval each) { return each.first <= position && position <= each.last; });
  }
  const std::vector<Interval>& intervals() const { return intervals_; }

  bool operator==(const Positions&) const = default;

 private:
  /// Widens `interval` by `next` if that starts inside it or right after it.
  static bool absorb(Interval& interval, Interval next) {
    if (next.first < interval.first || next.first > interval.last + 1) return false;
    interval.last = std::max(interval.last, next.last);
    return true;
  }

  std::vector<Interval> intervals_;
};

}  // namespace tavix::schema
