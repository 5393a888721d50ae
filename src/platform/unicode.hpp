#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// UTF-8 text. Every function but `is_valid` and `repaired` requires its text to be well formed.
namespace tavix::unicode {

bool is_valid(std::string_view bytes) noexcept;

/// `bytes` with U+FFFD for each sequence that is not well formed.
std::string repaired(std::string_view bytes);

/// Whether `byte` continues a code point rather than starting one.
constexpr bool is_continuation(char byte) noexcept {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

/// Whether `code` is a code point other than a surrogate.
constexpr bool is_scalar(char32_t code) noexcept {
  return code < 0xD800 || (code > 0xDFFF && code <= 0x10FFFF);
}

/// Removes the first code point from `text`, which must not be empty, and returns it.
char32_t take_first(std::string_view& text) noexcept;

/// Requires `is_scalar(code)`.
void append(std::string& text, char32_t code);

/// The number of code points.
std::size_t length(std::string_view text) noexcept;

/// The byte offset of the code point numbered `index`; the text's size when it has no more than that many.
std::size_t byte_offset(std::string_view text, std::size_t index) noexcept;

/// The code points from `start` up to `end`, as far as the text has them. Requires start <= end.
std::string_view slice(std::string_view text, std::size_t start, std::size_t end) noexcept;

/// Unicode's Alphabetic property.
bool is_alphabetic(char32_t code) noexcept;

/// Alphabetic, or a number of any general category.
bool is_alphanumeric(char32_t code) noexcept;

/// Unicode's White_Space property.
bool is_white_space(char32_t code) noexcept;

/// `text` without leading White_Space.
std::string_view trimmed_start(std::string_view text) noexcept;

/// `text` without leading and trailing White_Space.
std::string_view trimmed(std::string_view text) noexcept;

/// The pieces between runs of White_Space; none is empty.
std::vector<std::string_view> tokens(std::string_view text);

/// Unicode's full upper-case mapping, for no language in particular.
std::string uppercased(std::string_view text);

template <class Predicate>
bool any_of(std::string_view text, Predicate predicate) {
  while (!text.empty()) {
    if (predicate(take_first(text))) return true;
  }
  return false;
}

/// `text` as messages show it: between double quotes, with backslash escapes for what does not print.
std::string quoted(std::string_view text);

}  // namespace tavix::unicode
