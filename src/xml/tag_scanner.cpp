#include "xml/tag_scanner.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "xml/limits.hpp"

namespace tavix::xml {
namespace {

/// Up to this many attributes the scan compares each with the others; more are left to the careful reading.
/// A document element that declares all the namespaces of Word has about twenty.
constexpr std::size_t most_scanned_attributes = 32;

enum class Byte : std::uint8_t {
  name,   ///< Part of a name, as far as the scan is concerned; the names are checked later.
  space,  ///< White space, which ends a name.
  end,    ///< "/", ">" or "=", which end a name.
  odd,    ///< Quotes, "<" and "&", after which the scan declines.
};

constexpr std::array<Byte, 256> byte_classes = [] {
  std::array<Byte, 256> classes{};
  for (const char c : std::string_view(" \t\r\n")) classes[static_cast<unsigned char>(c)] = Byte::space;
  for (const char c : std::string_view("/>=")) classes[static_cast<unsigned char>(c)] = Byte::end;
  for (const char c : std::string_view("\"'<&")) classes[static_cast<unsigned char>(c)] = Byte::odd;
  return classes;
}();

constexpr Byte class_of(char c) noexcept { return byte_classes[static_cast<unsigned char>(c)]; }

/// Reads a name from `at`, hashing it, and leaves `at` after it. Null when it is empty.
std::optional<std::size_t> read_name(std::string_view text, std::size_t& at) noexcept {
  const std::size_t start = at;
  std::size_t hash = 0;
  for (; at < text.size() && class_of(text[at]) == Byte::name; ++at) hash = name_hash_step(hash, text[at]);
  if (at == start) return std::nullopt;
  return hash;
}

void skip_space(std::string_view text, std::size_t& at) noexcept {
  while (at < text.size() && class_of(text[at]) == Byte::space) ++at;
}

bool is_declaration(std::string_view name) noexcept {
  return name.starts_with("xmlns") && (name.size() == 5 || name[5] == ':');
}

/// Whether a value holds what normalising would change, or what may not stand in it.
bool needs_care(std::string_view value) noexcept {
  return std::ranges::any_of(
      value, [](char c) { return c == '&' || c == '<' || c == '\t' || c == '\r' || c == '\n'; });
}

}  // namespace

std::optional<ScannedTag> TagScanner::scan(std::string_view text) {
  found_.clear();
  ScannedTag tag;
  std::size_t at = 1;
  const auto hash = read_name(text, at);
  if (!hash) return std::nullopt;
  tag.name = text.substr(1, at - 1);
  tag.name_hash = *hash;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '>') {
      tag.size = at + 1;
      break;
    }
    if (c == '/') {
      if (at + 1 == text.size() || text[at + 1] != '>') return std::nullopt;
      tag.empty = true;
      tag.size = at + 2;
      break;
    }
    // An attribute must follow white space, which ends the name or value before it.
    if (class_of(c) != Byte::space) return std::nullopt;
    skip_space(text, at);
    if (at < text.size() && class_of(text[at]) == Byte::name && !scan_attribute(text, at)) {
      return std::nullopt;
    }
  }
  if (tag.size == 0) return std::nullopt;
  tag.attributes = found_;
  for (const RawAttribute& attribute : found_) tag.declares = tag.declares || is_declaration(attribute.name);
  return tag;
}

bool TagScanner::scan_attribute(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  const auto hash = read_name(text, at);
  const std::string_view name = text.substr(start, at - start);
  skip_space(text, at);
  if (at == text.size() || text[at] != '=') return false;
  skip_space(text, ++at);
  if (at == text.size() || (text[at] != '"' && text[at] != '\'')) return false;
  const char* close =
      static_cast<const char*>(std::memchr(text.data() + at + 1, text[at], text.size() - at - 1));
  if (close == nullptr) return false;
  const std::string_view value(text.data() + at + 1, close - (text.data() + at + 1));
  at = close - text.data() + 1;
  if (needs_care(value) || value.size() > max_attribute_bytes) return false;

  const RawAttribute attribute{name, value, *hash};
  if (found_.size() == most_scanned_attributes || is_repeated(attribute)) return false;
  found_.push_back(attribute);
  return true;
}

bool TagScanner::is_repeated(const RawAttribute& attribute) const noexcept {
  return std::ranges::any_of(found_, [&](const RawAttribute& earlier) {
    return earlier.hash == attribute.hash && earlier.name == attribute.name;
  });
}

}  // namespace tavix::xml
