// The records of an archive: the end record, the central directory and the local headers.

#include <algorithm>
#include <concepts>
#include <utility>

#include "platform/deflate.hpp"
#include "platform/unicode.hpp"
#include "platform/zip_reader.hpp"

namespace tavix::zip {
namespace {

constexpr std::size_t max_comment_size = 0xFFFF;

constexpr std::uint16_t zip64_field = 0x0001;
constexpr std::uint16_t unicode_path_field = 0x7075;

/// The upper half of code page 437; the lower half is ASCII.
constexpr std::u32string_view code_page_437 =
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
static_assert(code_page_437.size() == 128);

/// Takes the little-endian fields of a record one after another, and never passes its end.
class Fields {
 public:
  explicit Fields(std::string_view record) noexcept : rest_(record) {}

  std::string_view rest() const noexcept { return rest_; }

  std::string_view bytes(std::size_t count) {
    if (count > rest_.size()) throw Fault("truncated record");
    const std::string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(count);
    return taken;
  }

  Fields& skip(std::size_t count) {
    bytes(count);
    return *this;
  }

  std::uint8_t u8() { return number<std::uint8_t>(); }
  std::uint16_t u16() { return number<std::uint16_t>(); }
  std::uint32_t u32() { return number<std::uint32_t>(); }
  std::uint64_t u64() { return number<std::uint64_t>(); }

 private:
  template <std::unsigned_integral T>
  T number() {
    const std::string_view digits = bytes(sizeof(T));
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      value |= std::uint64_t{static_cast<unsigned char>(digits[i])} << (8 * i);
    }
    return static_cast<T>(value);
  }

  std::string_view rest_;
};

/// A signature within the archive's comment is passed over, unless its own comment fits too.
std::size_t end_record_offset(std::string_view archive) {
  for (std::size_t comment = 0; comment <= max_comment_size && end_record_size + comment <= archive.size();
       ++comment) {
    const std::size_t offset = archive.size() - end_record_size - comment;
    Fields record(archive.substr(offset));
    if (record.bytes(4) == end_signature && record.skip(16).u16() == comment) return offset;
  }
  throw Error::invalid("Missing or malformed ZIP end-of-central-directory record");
}

/// The central headers, each with its name, extra fields and comment.
std::vector<std::string_view> split_directory(std::string_view archive, const EndRecord& end) {
  if (end.directory_offset + end.directory_size != end.offset) {
    throw Error::invalid("Invalid ZIP central-directory bounds");
  }
  std::vector<std::string_view> headers;
  std::size_t position = end.directory_offset;
  while (headers.size() < end.entry_count) {
    if (position + central_header_size > archive.size()) {
      throw Error::invalid("Truncated ZIP central directory");
    }
    Fields header(archive.substr(position));
    if (header.bytes(4) != central_signature) {
      throw Error::invalid("Invalid ZIP central-directory entry count");
    }
    header.skip(24);
    const std::size_t size = central_header_size + header.u16() + header.u16() + header.u16();
    if (position + size > end.offset) throw Error::invalid("ZIP central-directory entry exceeds its bounds");
    headers.push_back(archive.substr(position, size));
    position += size;
  }
  if (position != end.offset) throw Error::invalid("ZIP central-directory count does not cover every entry");
  return headers;
}

std::string from_code_page_437(std::string_view raw) {
  std::string text;
  for (const char c : raw) {
    const auto byte = static_cast<unsigned char>(c);
    unicode::append(text, byte < 0x80 ? byte : code_page_437[byte - 0x80]);
  }
  return text;
}

void apply_zip64(Entry& entry, Fields field) {
  for (std::uint64_t* value : {&entry.size, &entry.compressed_size, &entry.header_offset}) {
    if (*value == zip64_value) *value = field.u64();
  }
}

/// The field counts only while it belongs to the name in the header, which a later tool may have changed.
void apply_unicode_path(Entry& entry, Fields field, std::uint32_t name_checksum) {
  if (field.u8() == 1 && field.u32() == name_checksum) entry.name = field.rest();
}

/// What is too short for a field at the end is padding, which some writers add.
void apply_extra_fields(Entry& entry, Fields extra) {
  const std::uint32_t name_checksum = deflate::checksum(entry.raw_name);  // Once, however many fields ask.
  while (extra.rest().size() >= 4) {
    const std::uint16_t id = extra.u16();
    const std::size_t size = extra.u16();
    const Fields field(extra.bytes(std::min(size, extra.rest().size())));
    if (id == zip64_field) apply_zip64(entry, field);
    if (id == unicode_path_field) apply_unicode_path(entry, field, name_checksum);
  }
}

Entry decode_entry(Fields header) {
  Entry entry;
  entry.host = Host{header.skip(5).u8()};
  entry.flags = header.skip(2).u16();
  entry.method = Method{header.u16()};
  entry.modified = {.time = header.u16(), .date = header.u16()};
  entry.crc = header.u32();
  entry.compressed_size = header.u32();
  entry.size = header.u32();
  const std::size_t name_size = header.u16();
  const std::size_t extra_size = header.u16();
  entry.external_attributes = header.skip(6).u32();
  entry.header_offset = header.u32();
  entry.raw_name = header.bytes(name_size);
  entry.name =
      (entry.flags & utf8_flag) != 0 ? std::string(entry.raw_name) : from_code_page_437(entry.raw_name);
  apply_extra_fields(entry, Fields(header.bytes(extra_size)));
  entry.comment = header.rest();
  return entry;
}

}  // namespace

EndRecord EndRecord::find(std::string_view archive) {
  const std::size_t offset = end_record_offset(archive);
  Fields record(archive.substr(offset));
  const std::uint16_t disk = record.skip(4).u16();
  const std::uint16_t directory_disk = record.u16();
  const std::uint16_t count_on_disk = record.u16();
  const std::uint16_t count = record.u16();
  const std::uint32_t size = record.u32();
  const std::uint32_t start = record.u32();

  if (ends_in_zip64_locator(archive.substr(0, offset)) || count == zip64_count || size == zip64_value ||
      start == zip64_value) {
    throw Error::invalid("ZIP64 archives are unsupported");
  }
  if (disk != 0 || directory_disk != 0 || count_on_disk != count) {
    throw Error::invalid("Multidisk ZIP archives are unsupported");
  }
  return {.offset = offset, .entry_count = count, .directory_offset = start, .directory_size = size};
}

Reader::Reader(Bytes archive, const EndRecord& end) : archive_(std::move(archive)), end_(end) {
  const std::vector<std::string_view> headers = split_directory(archive_.view(), end_);
  entries_.reserve(headers.size());
  for (const std::string_view header : headers) entries_.push_back(decode_entry(Fields(header)));
}

bool Reader::has_prefix() const noexcept {
  return end_.directory_offset != 0 && !archive_.view().starts_with(local_signature) &&
         std::ranges::none_of(entries_, [](const Entry& entry) { return entry.header_offset == 0; });
}

LocalHeader Reader::local_header(const Entry& entry) const {
  const std::string_view archive = archive_.view();
  if (entry.header_offset > archive.size() || archive.size() - entry.header_offset < local_header_size) {
    throw Fault("Truncated ZIP local header");
  }
  Fields fields(archive.substr(entry.header_offset));
  LocalHeader header;
  header.signature = fields.bytes(4);
  header.flags = fields.skip(2).u16();
  header.method = Method{fields.u16()};
  const std::size_t name_size = fields.skip(16).u16();
  const std::size_t extra_size = fields.u16();
  if (name_size <= fields.rest().size()) header.name = fields.bytes(name_size);
  header.data_offset = entry.header_offset + local_header_size + name_size + extra_size;
  return header;
}

std::string_view Reader::raw_data(const Entry& entry) const {
  return Fields(archive_.view()).skip(local_header(entry).data_offset).bytes(entry.compressed_size);
}

}  // namespace tavix::zip
