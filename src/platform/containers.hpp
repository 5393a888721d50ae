#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tavix {

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

/// Hash containers that own their keys and are searched by `std::string_view`.
template <class Value>
using StringMap = std::unordered_map<std::string, Value, StringHash, std::equal_to<>>;
using StringSet = std::unordered_set<std::string, StringHash, std::equal_to<>>;

/// The value that `map` holds for `key`, or null.
template <class Map, class Key>
auto* find_value(Map& map, const Key& key) {
  const auto entry = map.find(key);
  return entry == map.end() ? nullptr : &entry->second;
}

template <std::ranges::input_range Range, class Value>
constexpr bool contains(const Range& range, const Value& value) {
  return std::ranges::find(range, value) != std::ranges::end(range);
}

constexpr bool is_one_of(std::string_view text, std::initializer_list<std::string_view> choices) {
  return contains(choices, text);
}

/// The one item that `matches`, or none. At a second one it throws what `several()` returns.
template <std::ranges::input_range Range, class Predicate, class Several>
auto find_only(Range&& range, Predicate matches, Several several) {
  std::optional<std::ranges::range_value_t<Range>> found;
  for (const auto& item : range) {
    if (!matches(item)) continue;
    if (found) throw several();
    found = item;
  }
  return found;
}

/// A snapshot of a view, such as a child list that is about to change.
template <std::ranges::input_range Range>
auto to_vector(Range&& range) {
  std::vector<std::ranges::range_value_t<Range>> items;
  if constexpr (std::ranges::sized_range<Range>) items.reserve(std::ranges::size(range));
  for (auto&& item : range) items.push_back(std::forward<decltype(item)>(item));
  return items;
}

/// The texts with `separator` between them. (`fmt::join` draws a false overflow warning from GCC 12.)
template <std::ranges::input_range Texts>
std::string joined(Texts&& texts, std::string_view separator) {
  std::string result;
  std::string_view before;
  for (const auto& text : texts) result.append(std::exchange(before, separator)).append(text);
  return result;
}

/// A visitor for `std::visit` made of one lambda for each alternative.
template <class... Cases>
struct Overloaded : Cases... {
  using Cases::operator()...;
};

}  // namespace tavix
