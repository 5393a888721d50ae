#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/containers.hpp"

namespace tavix::definitions {

/// How many holders each name has, kept as names come and go.
class NameCensus {
 public:
  void add(std::string_view name) {
    if (const auto count = counts_.find(name); count != counts_.end()) {
      ++count->second;
    } else {
      counts_.emplace(std::string(name), 1);
    }
  }

  /// Requires `name` to have been added more often than removed.
  void remove(std::string_view name) {
    const auto count = counts_.find(name);
    if (--count->second > 0) return;
    counts_.erase(count);
    marks_.clear();
  }

  bool contains(std::string_view name) const { return counts_.contains(name); }

  /// A number that a caller keeps here under `key`, such as how far a series of names made up from it is all
  /// in use. It is forgotten, as 0, whenever a name goes.
  std::size_t& mark(std::string_view key) {
    const auto found = marks_.find(key);
    return found != marks_.end() ? found->second : marks_.emplace(std::string(key), 0).first->second;
  }

  void clear() noexcept {
    counts_.clear();
    marks_.clear();
  }

 private:
  StringMap<std::size_t> counts_;
  StringMap<std::size_t> marks_;
};

}  // namespace tavix::definitions
