#pragma once

#include <algorithm>
#include <functional>
#include <span>
#include <string_view>

namespace tavix::schema {

/// The record whose `key` member equals `wanted`, or null. Requires the records to be in ascending order of
/// that member.
template <class T>
const T* find_sorted(std::span<const T> records, std::string_view T::* key, std::string_view wanted) {
  const auto found = std::ranges::lower_bound(records, wanted, {}, key);
  return found != records.end() && std::invoke(key, *found) == wanted ? &*found : nullptr;
}

}  // namespace tavix::schema
