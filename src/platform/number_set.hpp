#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/error.hpp"

namespace tavix {

/// A multiset of integers that answers which is the smallest absent one at or above a value, in logarithmic
/// time however the present ones are spread: it keeps each run of consecutive present values as one entry.
class NumberSet {
 public:
  bool contains(std::int64_t number) const {
    if (is_small(number)) return slot(number) < small_.size() && small_[slot(number)] > 0;
    return counts_.contains(number);
  }
  bool empty() const noexcept { return runs_.empty(); }

  void insert(std::int64_t number) {
    if (count_of(number)++ == 0) join(number);
  }

  /// Requires `number` to be present.
  void erase(std::int64_t number) {
    if (is_small(number)) {
      expect(contains(number), "Only a present number is erased");
      if (--small_[slot(number)] > 0) return;
    } else {
      const auto found = counts_.find(number);
      expect(found != counts_.end(), "Only a present number is erased");
      if (--found->second > 0) return;
      counts_.erase(found);
    }
    split(number);
  }

  /// The smallest number at or above `from` that is not present; none when every number from there up is.
  std::optional<std::int64_t> next_absent(std::int64_t from) const {
    const auto run = run_holding(from);
    if (run == runs_.end()) return from;
    if (run->second == most) return std::nullopt;
    return run->second + 1;
  }

  /// The smallest number at or above `from` that is present, if any.
  std::optional<std::int64_t> next_present(std::int64_t from) const {
    if (run_holding(from) != runs_.end()) return from;
    const auto after = runs_.upper_bound(from);
    return after == runs_.end() ? std::nullopt : std::optional(after->first);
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

  /// Whether both hold the same numbers, each as often.
  bool operator==(const NumberSet& other) const {
    if (runs_ != other.runs_) return false;
    for (const auto& [first, last] : runs_) {
      for (std::int64_t number = first;; ++number) {
        if (times(number) != other.times(number)) return false;
        if (number == last) break;
      }
    }
    return true;
  }

  /// The largest present number. None when the set is empty.
  std::optional<std::int64_t> largest() const noexcept {
    if (runs_.empty()) return std::nullopt;
    return runs_.rbegin()->second;
  }

 private:
  static constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
  static constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();

  /// Numbers from 0 up to this are counted in place, which costs an allocation for many rather than for each.
  static constexpr std::int64_t small_limit = std::int64_t{1} << 14;

  static bool is_small(std::int64_t number) noexcept { return number >= 0 && number < small_limit; }
  static std::size_t slot(std::int64_t number) noexcept { return static_cast<std::size_t>(number); }

  std::uint32_t& count_of(std::int64_t number) {
    if (!is_small(number)) return counts_[number];
    if (slot(number) >= small_.size()) small_.resize(std::max(slot(number) + 1, 2 * small_.size()));
    return small_[slot(number)];
  }

  std::uint32_t times(std::int64_t number) const {
    if (is_small(number)) return slot(number) < small_.size() ? small_[slot(number)] : 0;
    const auto found = counts_.find(number);
    return found == counts_.end() ? 0 : found->second;
  }

  /// The run that holds `number`, or the end.
  std::map<std::int64_t, std::int64_t>::const_iterator run_holding(std::int64_t number) const {
    const auto after = runs_.upper_bound(number);
    if (after == runs_.begin()) return runs_.end();
    const auto run = std::prev(after);
    return run->second >= number ? run : runs_.end();
  }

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

  std::vector<std::uint32_t> small_;  ///< How often each small number is present, by number.
  std::unordered_map<std::int64_t, std::uint32_t> counts_;  ///< Likewise for the others.
  std::map<std::int64_t, std::int64_t> runs_;               ///< The first and the last number of each run.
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
