#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavix::xml {

enum class Encoding : std::uint8_t { utf8, utf16le, utf16be };

/// "UTF-8", "UTF-16LE" or "UTF-16BE".
std::string_view name_of(Encoding encoding) noexcept;

/// Input as UTF-8 without its byte-order mark. UTF-8 input is not copied, and must outlive this.
struct Decoded {
  std::string_view text() const noexcept { return encoding == Encoding::utf8 ? input : transcoded; }

  Encoding encoding;
  std::string_view input;
  std::string transcoded;
};

/// Detects the encoding from the first bytes and decodes strictly. The result has passed `check_value`.
Decoded decode(std::string_view bytes);

}  // namespace tavix::xml
