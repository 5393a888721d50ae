#pragma once

#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>

#include "platform/error.hpp"

namespace tavix {

/// A multiset of integers that answers which is the smallest absent one at or above a value, in logarithmic
/// time however the present ones are spread: it keeps each run of consecutive present values as one entry.
class NumberSet {
 public:
  bool contains(std::int64_t number) const { return counts_.contains(number); }
  bool empty() const noexcept { return counts_.empty(); }

  void insert(std::int64_t number) {
    if (counts_[number]++ == 0) join(number);
  }

  /// Requires `number` to be present.
  void erase(std::int64_t number) {
    const auto found = counts_.find(number);
    expect(found != counts_.end(), "Only a present number is erased");
    if (--found->second > 0) return;
    counts_.erase(found);
    split(number);
  }

  /// The smallest number at or above `from` that is not present.
  std::int64_t first_absent(std::int64_t from) const {
    auto run = runs_.upper_bound(from);
    if (run == runs_.begin()) return from;
    --run;
    if (run->second < from) return from;
    expect(run->second < std::numeric_limits<std::int64_t>::max(), "Some number above a run is absent");
    return run->second + 1;
  }

  /// The largest present number. None when the set is empty.
  std::optional<std::int64_t> largest() const noexcept {
    if (runs_.empty()) return std::nullopt;
    return runs_.rbegin()->second;
  }

 private:
  static constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
  static constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();

  void join(std::int64_t number) {
    auto after = runs_.upper_bound(number);
    const bool joins_after = after != runs_.end() && number != most && after->first == number + 1;
    const auto before = after == runs_.begin() ? runs_.end() : std::prev(after);
    const bool joins_before = before != runs_.end() && number != least && before->second == number - 1;
    const std::int64_t last = joins_after ? after->second : number;
    if (joins_after) runs_.erase(after);
    if (joins_before) {
      before->second = last;
    } else {
      runs_.emplace(number, last);
    }
  }

  void split(std::int64_t number) {
    const auto run = std::prev(runs_.upper_bound(number));
    const auto [first, last] = *run;
    runs_.erase(run);
    if (first < number) runs_.emplace(first, number - 1);
    if (number < last) runs_.emplace(number + 1, last);
  }

  std::unordered_map<std::int64_t, std::uint32_t> counts_;
  std::map<std::int64_t, std::int64_t> runs_;  ///< The first and the last number of each run.
};

/// The smallest number at or above `from` that none of several sets holds, where `first_absent(set, number)`
/// gives what `NumberSet::first_absent` gives for one of them. Each set is asked on its own, so that each can
/// be read under its own lock.
template <class Sets, class FirstAbsent>
std::int64_t first_absent_in_all(const Sets& sets, std::int64_t from, FirstAbsent&& first_absent) {
  for (;;) {
    const std::int64_t before = from;
    for (const auto& set : sets) from = first_absent(set, from);
    if (from == before) return from;
  }
}

}  // namespace tavix
