#include "xml/decode.hpp"

#include <array>
#include <cstddef>

#include "platform/error.hpp"
#include "platform/unicode.hpp"
#include "xml/characters.hpp"
#include "xml/limits.hpp"

namespace tavix::xml {
namespace {

using namespace std::string_view_literals;

/// A way in which input can begin.
struct Signature {
  std::string_view start;
  Encoding encoding;
  std::size_t mark_size;
};

constexpr auto signatures = std::to_array<Signature>({
    {"\xFE\xFF", Encoding::utf16be, 2},
    {"\xFF\xFE", Encoding::utf16le, 2},
    {"\xEF\xBB\xBF", Encoding::utf8, 3},
    {"\0<\0?"sv, Encoding::utf16be, 0},
    {"<\0?\0"sv, Encoding::utf16le, 0},
});

Decoded detect(std::string_view bytes) {
  for (const Signature& signature : signatures) {
    if (bytes.starts_with(signature.start)) return {signature.encoding, bytes.substr(signature.mark_size)};
  }
  return {Encoding::utf8, bytes};
}

Error undecodable(Encoding encoding) {
  return Error::invalid("cannot decode input using {}", name_of(encoding));
}

char32_t take_unit(std::string_view& bytes, Encoding encoding) {
  if (bytes.size() < 2) throw undecodable(encoding);
  const char32_t first = static_cast<unsigned char>(bytes[0]);
  const char32_t second = static_cast<unsigned char>(bytes[1]);
  bytes.remove_prefix(2);
  return encoding == Encoding::utf16be ? (first << 8) | second : (second << 8) | first;
}

char32_t take_code_point(std::string_view& bytes, Encoding encoding) {
  const char32_t high = take_unit(bytes, encoding);
  if (unicode::is_scalar(high)) return high;
  const char32_t low = take_unit(bytes, encoding);
  if (high > 0xDBFF || low < 0xDC00 || low > 0xDFFF) throw undecodable(encoding);
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

std::string transcode(std::string_view bytes, Encoding encoding) {
  std::string text;
  text.reserve(bytes.size() / 2);
  while (!bytes.empty()) {
    unicode::append(text, take_code_point(bytes, encoding));
    check_text_size(text.size());
  }
  return text;
}

}  // namespace

std::string_view name_of(Encoding encoding) noexcept {
  if (encoding == Encoding::utf8) return "UTF-8";
  return encoding == Encoding::utf16le ? "UTF-16LE" : "UTF-16BE";
}

Decoded decode(std::string_view bytes) {
  if (bytes.size() > max_bytes) throw Error::invalid("XML exceeds the 32 MiB input limit");
  Decoded decoded = detect(bytes);
  if (decoded.encoding != Encoding::utf8) {
    decoded.transcoded = transcode(decoded.input, decoded.encoding);
  } else if (!unicode::is_valid(decoded.input)) {
    throw undecodable(Encoding::utf8);
  }
  check_value(decoded.text());
  return decoded;
}

}  // namespace tavix::xml
