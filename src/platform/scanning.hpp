#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

/// Reading a text from the front, piece by piece.
namespace tavix {

/// Removes `prefix` from `text`, if it stands there.
constexpr bool take_prefix(std::string_view& text, std::string_view prefix) noexcept {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

/// Removes all up to the end of the first `separator` from `text`, and returns what stood before it. Without
/// a separator it removes nothing.
constexpr std::optional<std::string_view> take_until(std::string_view& text, std::string_view separator) {
  const std::size_t at = text.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view before = text.substr(0, at);
  text.remove_prefix(at + separator.size());
  return before;
}

}  // namespace tavix
