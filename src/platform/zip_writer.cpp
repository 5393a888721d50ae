#include "platform/zip_writer.hpp"

#include <chrono>
#include <concepts>
#include <utility>

namespace tavix::zip {
namespace {

/// Version 2.0 of the format has deflate and directories.
constexpr std::uint8_t format_version = 20;
constexpr std::uint32_t regular_file = 0100000;

constexpr std::uint32_t dos_read_only = 0x01;
constexpr std::uint32_t dos_directory = 0x10;

bool is_valid(Timestamp stamp) {
  const std::chrono::year_month_day day(std::chrono::year(1980 + (stamp.date >> 9)),
                                        std::chrono::month((stamp.date >> 5) & 15),
                                        std::chrono::day(stamp.date & 31));
  const int hour = stamp.time >> 11;
  const int minute = (stamp.time >> 5) & 63;
  const int second = 2 * (stamp.time & 31);
  return day.ok() && hour < 24 && minute < 60 && second < 60;
}

std::uint32_t permissions_of(const Entry& entry) {
  if (entry.unix_mode() != 0) return entry.unix_mode() & 0777;
  const std::uint32_t attributes = entry.external_attributes;
  if (attributes != 0 && entry.host == Host::unix_like) return 0;
  if (attributes == 0 || entry.host != Host::ms_dos) return Options().permissions;
  const std::uint32_t writable = (attributes & dos_directory) != 0 ? 0775 : 0664;
  return (attributes & dos_read_only) != 0 ? writable & 0555 : writable;
}

/// Appends the little-endian fields of a record.
class Record {
 public:
  explicit Record(std::string& out) noexcept : out_(out) {}

  Record& u8(std::uint64_t value) { return number<std::uint8_t>(value); }
  Record& u16(std::uint64_t value) { return number<std::uint16_t>(value); }
  Record& u32(std::uint64_t value) { return number<std::uint32_t>(value); }

  Record& bytes(std::string_view content) {
    out_ += content;
    return *this;
  }

 private:
  template <std::unsigned_integral T>
  Record& number(std::uint64_t value) {
    if (!std::in_range<T>(value)) throw Fault("a name, size or count is too large for its field");
    for (std::size_t i = 0; i < sizeof(T); ++i) out_ += static_cast<char>(value >> (8 * i));
    return *this;
  }

  std::string& out_;
};

}  // namespace

struct Writer::Header {
  std::string_view name;
  std::string_view comment;
  Options options;
  std::uint16_t flags = 0;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
};

Options Options::of(const Entry& entry) {
  return {.method = entry.method,
          .modified = is_valid(entry.modified) ? entry.modified : Timestamp(),
          .permissions = permissions_of(entry)};
}

void Writer::add(std::string_view name, std::string_view content, const Options& options) {
  const Header header{
      .name = name, .options = options, .crc = deflate::checksum(content), .size = content.size()};
  write(header, options.method == Method::stored ? content : compressor_.compress(content));
}

void Writer::copy(const Entry& entry, std::string_view raw_data) {
  // The flag for a data descriptor must go: the descriptor is not copied, and the header has its values.
  constexpr std::uint16_t kept_flags = deflate_level_flags | utf8_flag;
  write({.name = entry.raw_name,
         .comment = entry.comment,
         .options = Options::of(entry),
         .flags = static_cast<std::uint16_t>(entry.flags & kept_flags),
         .crc = entry.crc,
         .size = entry.size},
        raw_data);
}

void Writer::write(const Header& header, std::string_view raw_data) {
  std::string common;
  Record(common)
      .u16(format_version)
      .u16(header.flags)
      .u16(static_cast<std::uint16_t>(header.options.method))
      .u16(header.options.modified.time)
      .u16(header.options.modified.date)
      .u32(header.crc)
      .u32(raw_data.size())
      .u32(header.size)
      .u16(header.name.size())
      .u16(0);  // No extra fields.
  Record(directory_)
      .bytes(central_signature)
      .u8(format_version)
      .u8(static_cast<std::uint8_t>(Host::unix_like))
      .bytes(common)
      .u16(header.comment.size())
      .u16(0)  // The first disk.
      .u16(0)  // No internal attributes.
      .u32((regular_file | header.options.permissions) << 16)
      .u32(out_.size())
      .bytes(header.name)
      .bytes(header.comment);
  Record(out_).bytes(local_signature).bytes(common).bytes(header.name).bytes(raw_data);
  ++entry_count_;
}

std::string Writer::finish(std::string_view comment) && {
  // The comment of a copied entry can look like one, and the archive could then never be opened.
  if (ends_in_zip64_locator(directory_)) throw Fault("the last entry would be taken for a ZIP64 locator");
  const std::size_t directory_offset = out_.size();
  Record(out_)
      .bytes(directory_)
      .bytes(end_signature)
      .u16(0)  // This disk,
      .u16(0)  // which the directory starts on.
      .u16(entry_count_)
      .u16(entry_count_)
      .u32(directory_.size())
      .u32(directory_offset)
      .u16(comment.size())
      .bytes(comment);
  return std::move(out_);
}

}  // namespace tavix::zip
