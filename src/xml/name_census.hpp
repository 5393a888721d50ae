#pragma once

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/containers.hpp"
#include "platform/error.hpp"
#include "xml/node_id.hpp"

namespace tavix::xml {

/// Hashes a name as `StringHash` does. Not being `noexcept`, it has the standard library keep each name's
/// hash with it, so that a search for a name that is not there compares the hashes in its bucket instead of
/// hashing each name again: most searches for a name that an import makes up are for one that is free.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return StringHash{}(name); }
};

/// Names, searched by `std::string_view`.
using Names = std::unordered_set<std::string, NameHash, std::equal_to<>>;

/// The nodes that hold each name, kept as names come and go.
class NameCensus {
 public:
  /// Gives the census's copy of the name, which lasts as long as the name has a holder.
  const std::string& add(std::string_view name, NodeId holder) {
    // Most names are new, so the name is hashed once, as it goes in.
    const auto [known, is_new] = holders_.try_emplace(std::string(name), Holders{holder, {}});
    if (!is_new) known->second.others.push_back(holder);
    return known->first;
  }

  /// Requires `holder` to hold `name`.
  void remove(std::string_view name, NodeId holder) {
    const auto found = holders_.find(name);
    expect(found != holders_.end(), "Only a name that is held is removed from a census");
    Holders& known = found->second;
    const auto place = std::ranges::find(known.others, holder);
    if (place != known.others.end()) {
      known.others.erase(place);
      return;
    }
    expect(known.first == holder, "Only a holder of a name is removed from its census");
    if (!known.others.empty()) {
      known.first = known.others.back();
      known.others.pop_back();
      return;
    }
    holders_.erase(found);
    const std::lock_guard lock(marks_mutex_);
    marks_.clear();
  }

  bool contains(std::string_view name) const { return holders_.contains(name); }

  /// Whether both have the same holders of each name. The marks are a caller's notes, and not compared.
  bool operator==(const NameCensus& other) const {
    return holders_.size() == other.holders_.size() && std::ranges::all_of(holders_, [&](const auto& entry) {
             std::vector<NodeId> these = holders(entry.first);
             std::vector<NodeId> those = other.holders(entry.first);
             std::ranges::sort(these);
             std::ranges::sort(those);
             return these == those;
           });
  }

  /// The holders of `name`, in no particular order.
  std::vector<NodeId> holders(std::string_view name) const {
    const Holders* known = find_value(holders_, name);
    if (known == nullptr) return {};
    std::vector<NodeId> all{known->first};
    all.insert(all.end(), known->others.begin(), known->others.end());
    return all;
  }

  /// How many nodes hold a name, and one of them.
  struct Held {
    std::size_t count = 0;
    NodeId any{};  ///< When `count` is not 0.
  };

  Held held(std::string_view name) const {
    const Holders* known = find_value(holders_, name);
    return known == nullptr ? Held{} : Held{1 + known->others.size(), known->first};
  }

  /// A number that a caller keeps here under `key`, such as how far a series of names made up from it is all
  /// in use. It is forgotten, as 0, whenever a name goes. Readers that share the census share its marks,
  /// which take a lock of their own, the last taken.
  std::size_t mark(std::string_view key) const {
    const std::lock_guard lock(marks_mutex_);
    const std::size_t* kept = find_value(marks_, key);
    return kept != nullptr ? *kept : 0;
  }

  void set_mark(std::string_view key, std::size_t value) const {
    const std::lock_guard lock(marks_mutex_);
    if (std::size_t* kept = find_value(marks_, key)) {
      *kept = value;
    } else if (value != 0) {
      marks_.emplace(std::string(key), value);
    }
  }

  void reserve(std::size_t names) { holders_.reserve(names); }

  void clear() noexcept {
    holders_.clear();
    const std::lock_guard lock(marks_mutex_);
    marks_.clear();
  }

 private:
  struct Holders {
    NodeId first;
    std::vector<NodeId> others;  ///< Most names have one holder, which then costs nothing more.
  };

  std::unordered_map<std::string, Holders, NameHash, std::equal_to<>> holders_;
  mutable std::mutex marks_mutex_;
  mutable StringMap<std::size_t> marks_;
};

}  // namespace tavix::xml
