#include "xml/tag_scanner.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/ascii.hpp"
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

/// Reads a name from `at` and leaves `at` after it. Empty when there is none.
std::string_view read_name(std::string_view text, std::size_t& at) noexcept {
  const std::size_t start = at;
  while (at < text.size() && class_of(text[at]) == Byte::name) ++at;
  return text.substr(start, at - start);
}

void skip_space(std::string_view text, std::size_t& at) noexcept {
  while (at < text.size() && class_of(text[at]) == Byte::space) ++at;
}

bool is_declaration(std::string_view name) noexcept {
  return name.starts_with("xmlns") && (name.size() == 5 || name[5] == ':');
}

constexpr ascii::ByteSet value_stops("\"'&<\t\r\n");
constexpr ascii::ByteSet quotes("\"'");

/// The offset of the quote that closes the value opened at `open`; none when there is none or the value holds
/// what normalising would change, or what may not stand in it.
std::optional<std::size_t> plain_value_end(std::string_view text, std::size_t open) noexcept {
  for (std::size_t at = value_stops.find_in(text, open + 1); at < text.size();
       at = value_stops.find_in(text, at + 1)) {
    if (text[at] == text[open]) return at;
    if (!quotes.contains(text[at])) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::size_t remembered_tags(std::size_t input_size) noexcept {
  return std::bit_ceil(std::clamp<std::size_t>(input_size / 512, 4, 128));
}

TagScanner::TagScanner(std::size_t input_size)
    : remembered_(remembered_tags(input_size)), mask_(remembered_.size() - 1) {}

const ScannedTag* TagScanner::scan(std::string_view text) {
  // The scan reads no further than the tag's end, so a text that starts with the bytes of a remembered tag
  // holds that tag.
  if (last_ != nullptr) {
    Remembered& expected = remembered_[last_->next];
    if (expected.tag.serial != 0 && text.starts_with(expected.bytes)) return recall(expected);
  }
  // Otherwise a tag is known by its bytes up to the first ">", which is its end unless a value holds one.
  const std::size_t end = text.find('>');
  if (end == std::string_view::npos) return read(text);
  const std::string_view candidate = text.substr(0, end + 1);
  Remembered& slot = remembered_[tag_hash(candidate) & mask_];
  const bool seen = slot.bytes == candidate;
  if (seen && slot.tag.serial != 0) return recall(slot);
  const ScannedTag* tag = read(text);
  if (tag == nullptr || tag->size != candidate.size()) return tag;
  if (seen) return remember(slot);
  // A tag met for the first time is only noted, since most that come once never come again. It takes the
  // slot unless that holds a tag in use, which gets a second chance.
  if (slot.tag.serial == 0 || !std::exchange(slot.recalled, false)) {
    slot.bytes = candidate;
    slot.tag.serial = 0;
  }
  return tag;
}

const ScannedTag* TagScanner::remember(Remembered& slot) {
  slot.attributes.assign(found_.begin(), found_.end());
  slot.tag = tag_;
  slot.tag.attributes = slot.attributes;
  slot.tag.serial = ++serials_;
  return recall(slot);
}

const ScannedTag* TagScanner::recall(Remembered& slot) noexcept {
  if (last_ != nullptr) last_->next = static_cast<std::size_t>(&slot - remembered_.data());
  last_ = &slot;
  slot.recalled = true;
  return &slot.tag;
}

const ScannedTag* TagScanner::read(std::string_view text) {
  last_ = nullptr;
  found_.clear();
  tag_ = {};
  std::size_t at = 1;
  tag_.name = read_name(text, at);
  if (tag_.name.empty()) return nullptr;
  tag_.name_hash = name_hash(tag_.name);
  while (at < text.size()) {
    const char c = text[at];
    if (c == '>') {
      tag_.size = at + 1;
      break;
    }
    if (c == '/') {
      if (at + 1 == text.size() || text[at + 1] != '>') return nullptr;
      tag_.empty = true;
      tag_.size = at + 2;
      break;
    }
    // An attribute must follow white space, which ends the name or value before it.
    if (class_of(c) != Byte::space) return nullptr;
    skip_space(text, at);
    if (at < text.size() && class_of(text[at]) == Byte::name && !read_attribute(text, at)) {
      return nullptr;
    }
  }
  if (tag_.size == 0) return nullptr;
  tag_.attributes = found_;
  tag_.declares = std::ranges::any_of(
      found_, [](const RawAttribute& attribute) { return is_declaration(attribute.name); });
  return &tag_;
}

bool TagScanner::read_attribute(std::string_view text, std::size_t& at) {
  const std::string_view name = read_name(text, at);
  skip_space(text, at);
  if (at == text.size() || text[at] != '=') return false;
  skip_space(text, ++at);
  if (at == text.size() || (text[at] != '"' && text[at] != '\'')) return false;
  const std::optional<std::size_t> close = plain_value_end(text, at);
  if (!close) return false;
  const std::string_view value = text.substr(at + 1, *close - at - 1);
  at = *close + 1;
  if (value.size() > max_attribute_bytes) return false;

  const RawAttribute attribute{name, value, name_hash(name)};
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
