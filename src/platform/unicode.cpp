#include "platform/unicode.hpp"

#include <fmt/core.h>
#include <simdjson.h>
#include <unicase.h>
#include <unictype.h>
#include <unistr.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace tavix::unicode {
namespace {

bool is_printing(char32_t code) {
  return !uc_is_general_category_withtable(code,
                                           UC_CATEGORY_MASK_Cc | UC_CATEGORY_MASK_Cf | UC_CATEGORY_MASK_Cn);
}

void append_escaped(std::string& out, char32_t code) {
  switch (code) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\0': out += "\\0"; break;
    default:
      if (is_printing(code)) {
        append(out, code);
      } else {
        out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(code));
      }
  }
}

}  // namespace

bool is_valid(std::string_view bytes) noexcept { return simdjson::validate_utf8(bytes); }

std::string repaired(std::string_view bytes) {
  std::string text;
  while (!bytes.empty()) append(text, take_first(bytes));
  return text;
}

char32_t take_first(std::string_view& text) noexcept {
  ucs4_t code = 0;
  text.remove_prefix(u8_mbtouc(&code, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  return code;
}

void append(std::string& text, char32_t code) {
  std::array<std::uint8_t, 4> units{};
  const int count = u8_uctomb(units.data(), code, units.size());
  text.append(units.begin(), units.begin() + count);
}

std::size_t length(std::string_view text) noexcept {
  return text.size() - std::ranges::count_if(text, is_continuation);
}

std::size_t byte_offset(std::string_view text, std::size_t index) noexcept {
  for (std::size_t offset = 0; offset < text.size(); ++offset) {
    if (!is_continuation(text[offset]) && index-- == 0) return offset;
  }
  return text.size();
}

std::string_view slice(std::string_view text, std::size_t start, std::size_t end) noexcept {
  text.remove_prefix(byte_offset(text, start));
  return text.substr(0, byte_offset(text, end - start));
}

bool is_alphabetic(char32_t code) noexcept { return uc_is_property_alphabetic(code); }

bool is_alphanumeric(char32_t code) noexcept {
  return is_alphabetic(code) || uc_is_general_category_withtable(code, UC_CATEGORY_MASK_N);
}

bool is_white_space(char32_t code) noexcept { return uc_is_property_white_space(code); }

std::string_view trimmed_start(std::string_view text) noexcept {
  for (std::string_view rest = text; !rest.empty() && is_white_space(take_first(rest));) text = rest;
  return text;
}

std::string_view trimmed(std::string_view text) noexcept {
  text = trimmed_start(text);
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    while (is_continuation(text[start])) --start;
    std::string_view last = text.substr(start);
    if (!is_white_space(take_first(last))) break;
    text = text.substr(0, start);
  }
  return text;
}

std::vector<std::string_view> tokens(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (std::string_view rest = text; !rest.empty();) {
    const std::string_view before = text.substr(0, text.size() - rest.size());
    if (!is_white_space(take_first(rest))) continue;
    if (!before.empty()) pieces.push_back(before);
    text = rest;
  }
  if (!text.empty()) pieces.push_back(text);
  return pieces;
}

std::string uppercased(std::string_view text) {
  if (text.empty()) return {};
  std::size_t size = 0;
  const auto* units = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::unique_ptr<std::uint8_t, decltype(&std::free)> upper(
      u8_toupper(units, text.size(), nullptr, nullptr, nullptr, &size), &std::free);
  if (upper == nullptr) throw std::bad_alloc();
  return {upper.get(), upper.get() + size};
}

std::string quoted(std::string_view text) {
  std::string result = "\"";
  while (!text.empty()) append_escaped(result, take_first(text));
  result += '"';
  return result;
}

}  // namespace tavix::unicode
