#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error.hpp"

/// The ZIP container of PKWARE's application note: one disk, no encryption, entries stored or
/// deflated.
namespace tavix::zip {

inline constexpr std::string_view local_signature = "PK\3\4";
inline constexpr std::string_view central_signature = "PK\1\2";
inline constexpr std::string_view end_signature = "PK\5\6";

/// The sizes of the records without their names, extra fields and comments.
inline constexpr std::size_t local_header_size = 30;
inline constexpr std::size_t central_header_size = 46;
inline constexpr std::size_t end_record_size = 22;

/// What a field holds when its value stands in a ZIP64 record instead.
inline constexpr std::uint16_t zip64_count = 0xFFFF;
inline constexpr std::uint32_t zip64_value = 0xFFFF'FFFF;

/// Whether an end record that follows `bytes` would be taken for that of a ZIP64 archive.
constexpr bool ends_in_zip64_locator(std::string_view bytes) noexcept {
  constexpr std::size_t locator_size = 20;
  return bytes.size() >= locator_size && bytes.substr(bytes.size() - locator_size).starts_with("PK\6\7");
}

inline constexpr std::uint16_t encrypted_flag = 1 << 0;
inline constexpr std::uint16_t deflate_level_flags = 3 << 1;
inline constexpr std::uint16_t utf8_flag = 1 << 11;

// NOLINTNEXTLINE(performance-enum-size): it holds whatever the field in an archive does.
enum class Method : std::uint16_t { stored = 0, deflated = 8 };

/// The system whose conventions an entry's external attributes follow.
enum class Host : std::uint8_t { ms_dos = 0, unix_like = 3 };

/// A time as MS-DOS packs it; by default the earliest, the start of 1980.
struct Timestamp {
  std::uint16_t time = 0;
  std::uint16_t date = 0x21;
};

/// An entry as the central directory describes it. Its views point into the archive.
struct Entry {
  bool is_directory() const noexcept { return name.ends_with('/') || name.ends_with('\\'); }
  bool is_encrypted() const noexcept { return (flags & encrypted_flag) != 0; }
  bool has_known_method() const noexcept { return method == Method::stored || method == Method::deflated; }
  std::uint32_t unix_mode() const noexcept { return external_attributes >> 16; }

  std::string name;  ///< Decoded; ill formed if the entry claims UTF-8 falsely.
  std::string_view raw_name;
  std::string_view comment;
  Host host{};
  std::uint16_t flags = 0;
  Method method{};
  Timestamp modified;
  std::uint32_t crc = 0;
  std::uint32_t external_attributes = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t size = 0;
  std::uint64_t header_offset = 0;  ///< Of the local header.
};

/// Damage that the reader met, or something the format cannot express.
class Fault : public Error {
 public:
  explicit Fault(std::string_view description)
      : Error(Kind::Invalid, std::string(lead).append(description)) {}

  /// The message without its opening words.
  std::string_view description() const noexcept { return std::string_view(message()).substr(lead.size()); }

 private:
  static constexpr std::string_view lead = "Invalid or unsupported ZIP archive: ";
};

}  // namespace tavix::zip
