#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tavix {

/// Integer ids and how many holders each has, kept as ids come and go, with the smallest free id at or above
/// any value in logarithmic time. The ids in use are kept as runs, so that ids handed out one after another
/// cost one entry between them.
class IdCensus {
 public:
  void add(std::int64_t id) {
    if (++count_of(id) == 1) join(id);
  }

  /// Requires `id` to have been added more often than removed.
  void remove(std::int64_t id) {
    if (std::uint32_t& count = count_of(id); --count == 0) {
      if (!is_small(id)) large_.erase(id);
      split(id);
    }
  }

  bool contains(std::int64_t id) const { return run_holding(id) != runs_.end(); }

  /// The smallest id at or above `from` that nobody holds. None when every id from there up is held.
  std::optional<std::int64_t> first_free(std::int64_t from) const {
    const auto run = run_holding(from);
    if (run == runs_.end()) return from;
    if (run->second == max) return std::nullopt;
    return run->second + 1;
  }

  /// The smallest id at or above `from` that somebody holds, if any.
  std::optional<std::int64_t> next_held(std::int64_t from) const {
    if (run_holding(from) != runs_.end()) return from;
    const auto after = runs_.upper_bound(from);
    return after == runs_.end() ? std::nullopt : std::optional(after->first);
  }

  void clear() noexcept {
    small_.clear();
    large_.clear();
    runs_.clear();
  }

 private:
  using Runs = std::map<std::int64_t, std::int64_t>;  ///< The first id of each run, to its last.

  static constexpr std::int64_t max = INT64_MAX;
  /// Ids below this are counted in place, which costs an allocation for many at once rather than for each.
  static constexpr std::int64_t small_limit = 1 << 16;

  static bool is_small(std::int64_t id) noexcept { return id >= 0 && id < small_limit; }

  std::uint32_t& count_of(std::int64_t id) {
    if (!is_small(id)) return large_[id];
    const auto index = static_cast<std::size_t>(id);
    if (index >= small_.size()) small_.resize(std::max(index + 1, 2 * small_.size()));
    return small_[index];
  }

  Runs::const_iterator run_holding(std::int64_t id) const {
    const auto after = runs_.upper_bound(id);
    if (after == runs_.begin()) return runs_.end();
    const auto run = std::prev(after);
    return run->second >= id ? run : runs_.end();
  }

  /// Adds an id that no run holds.
  void join(std::int64_t id) {
    const auto after = runs_.upper_bound(id);
    const bool joins_after = after != runs_.end() && id != max && after->first == id + 1;
    if (after != runs_.begin()) {
      if (const auto before = std::prev(after); before->second == id - 1) {
        before->second = joins_after ? after->second : id;
        if (joins_after) runs_.erase(after);
        return;
      }
    }
    if (joins_after) {
      auto run = runs_.extract(after);
      run.key() = id;
      runs_.insert(std::move(run));
    } else {
      runs_.emplace_hint(after, id, id);
    }
  }

  /// Takes out an id that a run holds and no other holder shares.
  void split(std::int64_t id) {
    const auto run = std::prev(runs_.upper_bound(id));
    const std::int64_t last = run->second;
    if (run->first == id) {
      if (id == last) {
        runs_.erase(run);
      } else {
        auto rest = runs_.extract(run);
        rest.key() = id + 1;
        runs_.insert(std::move(rest));
      }
      return;
    }
    run->second = id - 1;
    if (id < last) runs_.emplace(id + 1, last);
  }

  std::vector<std::uint32_t> small_;  ///< Holders by id, for small ids.
  std::unordered_map<std::int64_t, std::uint32_t> large_;
  Runs runs_;
};

}  // namespace tavix
