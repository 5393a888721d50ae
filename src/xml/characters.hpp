#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ascii.hpp"

/// The lexical rules of XML 1.0 (fifth edition). Every check throws `Invalid`.
namespace tavix::xml {

inline constexpr ascii::ByteSet white_space(" \t\r\n");

constexpr bool space(char c) noexcept { return white_space.contains(c); }

/// Whether `text` is empty or all XML white space.
constexpr bool is_blank(std::string_view text) noexcept { return white_space.skip_in(text) == text.size(); }

/// `text` without leading and trailing XML white space.
constexpr std::string_view trimmed(std::string_view text) noexcept {
  text.remove_prefix(white_space.skip_in(text));
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

enum class Colon : std::uint8_t { refused, allowed };

/// Whether `text` is a Name or, with the colon refused, an NCName.
bool valid_name(std::string_view text, Colon colon) noexcept;

void check_local(std::string_view text);

/// Checks a local name, or a prefix and a local name joined by a colon.
void check_qname(std::string_view text);

/// Checks that `text` is at most 32 MiB of characters that XML allows.
void check_value(std::string_view text);

/// `check_value`, and that the value fits the attribute limit once escaped.
void check_attribute_value(std::string_view value);

void check_comment(std::string_view text);
void check_pi(std::string_view target, std::string_view data);

/// Checks text that is to stand outside the document element.
void check_top_level_text(std::string_view text);

/// Whether `text` would end or break a comment.
constexpr bool has_double_hyphen(std::string_view text) noexcept {
  return text.find("--") != std::string_view::npos || text.ends_with('-');
}

/// `text` with a line feed for every carriage return, alone or before a line feed.
std::string normalize_eols(std::string_view text);

enum class Escape : std::uint8_t { text, attribute };

/// Appends `text` so that a parser reads the same characters back.
void append_escaped(std::string& out, std::string_view text, Escape mode);
std::size_t escaped_size(std::string_view text, Escape mode) noexcept;

}  // namespace tavix::xml
