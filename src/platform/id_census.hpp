#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <unordered_map>

namespace tavix {

/// How many holders each integer id has, kept as ids come and go, with the smallest free id at or above any
/// starting value in logarithmic time: runs of ids in use are kept as intervals.
class IdCensus {
 public:
  void add(std::int64_t id) {
    if (counts_[id]++ == 0) join(id);
  }

  /// Requires `id` to have been added more often than removed.
  void remove(std::int64_t id) {
    const auto count = counts_.find(id);
    if (--count->second > 0) return;
    counts_.erase(count);
    split(id);
  }

  std::size_t holders(std::int64_t id) const {
    const auto count = counts_.find(id);
    return count == counts_.end() ? 0 : count->second;
  }

  bool contains(std::int64_t id) const { return counts_.contains(id); }

  /// The smallest id at or above `from` that nobody holds. None when every id from there up is held.
  std::optional<std::int64_t> first_free(std::int64_t from) const {
    const auto run = run_holding(from);
    if (run == runs_.end()) return from;
    if (run->second == INT64_MAX) return std::nullopt;
    return run->second + 1;
  }

  /// The smallest id at or above `from` that somebody holds, if any.
  std::optional<std::int64_t> next_held(std::int64_t from) const {
    const auto run = run_holding(from);
    if (run != runs_.end()) return from;
    const auto after = runs_.upper_bound(from);
    return after == runs_.end() ? std::nullopt : std::optional(after->first);
  }

  void clear() noexcept {
    counts_.clear();
    runs_.clear();
  }

 private:
  using Runs = std::map<std::int64_t, std::int64_t>;  ///< First id of each run, to its last.

  Runs::const_iterator run_holding(std::int64_t id) const {
    auto after = runs_.upper_bound(id);
    if (after == runs_.begin()) return runs_.end();
    const auto run = std::prev(after);
    return run->second >= id ? run : runs_.end();
  }

  void join(std::int64_t id) {
    auto after = runs_.upper_bound(id);
    std::int64_t first = id;
    std::int64_t last = id;
    if (after != runs_.begin()) {
      const auto before = std::prev(after);
      if (id != INT64_MIN && before->second == id - 1) {
        first = before->first;
        runs_.erase(before);
      }
    }
    if (after != runs_.end() && id != INT64_MAX && after->first == id + 1) {
      last = after->second;
      runs_.erase(after);
    }
    runs_.emplace(first, last);
  }

  void split(std::int64_t id) {
    const auto run = std::prev(runs_.upper_bound(id));
    const std::int64_t first = run->first;
    const std::int64_t last = run->second;
    runs_.erase(run);
    if (first < id) runs_.emplace(first, id - 1);
    if (id < last) runs_.emplace(id + 1, last);
  }

  std::unordered_map<std::int64_t, std::size_t> counts_;
  Runs runs_;
};

}  // namespace tavix
