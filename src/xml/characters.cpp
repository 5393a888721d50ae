#include "xml/characters.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "platform/error.hpp"
#include "platform/unicode.hpp"
#include "xml/limits.hpp"

namespace tavix::xml {
namespace {

struct CodeRange {
  char32_t first;
  char32_t last;
};

constexpr auto name_starts = std::to_array<CodeRange>({{'a', 'z'},
                                                       {'A', 'Z'},
                                                       {'_', '_'},
                                                       {0xC0, 0xD6},
                                                       {0xD8, 0xF6},
                                                       {0xF8, 0x2FF},
                                                       {0x370, 0x37D},
                                                       {0x37F, 0x1FFF},
                                                       {0x200C, 0x200D},
                                                       {0x2070, 0x218F},
                                                       {0x2C00, 0x2FEF},
                                                       {0x3001, 0xD7FF},
                                                       {0xF900, 0xFDCF},
                                                       {0xFDF0, 0xFFFD},
                                                       {0x10000, 0xEFFFF}});

constexpr auto name_continuations =
    std::to_array<CodeRange>({{'0', '9'}, {'-', '.'}, {0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040}});

bool is_in(std::span<const CodeRange> ranges, char32_t code) noexcept {
  return std::ranges::any_of(ranges,
                             [&](CodeRange range) { return range.first <= code && code <= range.last; });
}

bool has_control_character(std::string_view text) noexcept {
  // No early exit and no branch, so that the loop is vectorised.
  unsigned char found = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // NOLINTNEXTLINE(readability-implicit-bool-conversion)
    found |= static_cast<unsigned char>((byte < 0x20) & (byte != '\t') & (byte != '\n') & (byte != '\r'));
  }
  return found != 0;
}

bool has_noncharacter(std::string_view text) noexcept {
  return text.find("\uFFFE") != std::string_view::npos || text.find("\uFFFF") != std::string_view::npos;
}

constexpr ascii::ByteSet special_in_text("&<>\r");
constexpr ascii::ByteSet special_in_attribute("&<>\r\"\t\n");

constexpr std::string_view reference_for(char special) noexcept {
  switch (special) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\t': return "&#9;";
    case '\n': return "&#10;";
    default: return "&#13;";
  }
}

/// Passes the escaped form of `text` to `emit`, piece by piece.
template <class Emit>
void escape(std::string_view text, Escape mode, Emit emit) {
  const ascii::ByteSet& specials = mode == Escape::text ? special_in_text : special_in_attribute;
  for (std::size_t plain = specials.find_in(text); plain < text.size(); plain = specials.find_in(text)) {
    emit(text.substr(0, plain));
    emit(reference_for(text[plain]));
    text.remove_prefix(plain + 1);
  }
  emit(text);
}

}  // namespace

bool valid_name(std::string_view text, Colon colon) noexcept {
  const auto starts = [&](char32_t code) {
    return code == ':' ? colon == Colon::allowed : is_in(name_starts, code);
  };
  if (text.empty() || !starts(unicode::take_first(text))) return false;
  return !unicode::any_of(text,
                          [&](char32_t code) { return !is_in(name_continuations, code) && !starts(code); });
}

void check_local(std::string_view text) {
  check_text_size(text.size());
  if (!valid_name(text, Colon::refused)) {
    throw Error::invalid("Invalid XML local name {}", unicode::quoted(text));
  }
}

void check_qname(std::string_view text) {
  const std::size_t colon = text.find(':');
  check_local(text.substr(0, colon));
  if (colon != std::string_view::npos) check_local(text.substr(colon + 1));
}

void check_value(std::string_view text) {
  check_text_size(text.size());
  if (has_control_character(text) || has_noncharacter(text)) throw Error::invalid("Illegal XML character");
}

void check_attribute_value(std::string_view value) {
  check_value(value);
  check_attribute_size(escaped_size(value, Escape::attribute));
}

void check_comment(std::string_view text) {
  check_value(text);
  if (has_double_hyphen(text)) throw Error::invalid("Invalid XML comment");
}

void check_pi(std::string_view target, std::string_view data) {
  check_value(data);
  check_text_size(target.size());
  if (!valid_name(target, Colon::allowed) || ascii::equal_ignoring_case(target, "xml")) {
    throw Error::invalid("Invalid or reserved XML processing-instruction target");
  }
  if (data.find("?>") != std::string_view::npos) throw Error::invalid("Processing instruction contains '?>'");
}

void check_top_level_text(std::string_view text) {
  if (!is_blank(text)) throw Error::invalid("Character data outside the document element");
}

std::string normalize_eols(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t end = text.find('\r'); end != std::string_view::npos; end = text.find('\r')) {
    result += text.substr(0, end);
    text.remove_prefix(end + 1);
    if (!text.starts_with('\n')) result += '\n';
  }
  result += text;
  return result;
}

void append_escaped(std::string& out, std::string_view text, Escape mode) {
  escape(text, mode, [&](std::string_view piece) { out += piece; });
}

std::size_t escaped_size(std::string_view text, Escape mode) noexcept {
  std::size_t size = 0;
  escape(text, mode, [&](std::string_view piece) { size += piece.size(); });
  return size;
}

}  // namespace tavix::xml
