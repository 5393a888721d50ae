#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.hpp"
#include "platform/zip_format.hpp"

namespace tavix::zip {

/// The end-of-central-directory record.
struct EndRecord {
  /// Finds the record that ends `archive`. Refuses ZIP64 and several disks.
  static EndRecord find(std::string_view archive);

  std::size_t offset = 0;
  std::size_t entry_count = 0;
  std::uint64_t directory_offset = 0;
  std::uint64_t directory_size = 0;
};

/// What stands before an entry's data. It repeats the central directory, and need not agree with it.
struct LocalHeader {
  bool agrees_with(const Entry& entry) const noexcept {
    return signature == local_signature && flags == entry.flags && method == entry.method &&
           name == entry.raw_name;
  }

  std::string_view signature;
  std::uint16_t flags = 0;
  Method method{};
  std::optional<std::string_view> name;  ///< None when the archive ends within it.
  std::uint64_t data_offset = 0;
};

/// An archive in memory. It never reads outside the bytes, and trusts no declared size further than the
/// compressed data can bear it out. Whether the entries are acceptable is for the caller to judge.
class Reader {
 public:
  /// Reads the central directory, which must fill the space up to `end` exactly.
  Reader(Bytes archive, const EndRecord& end);

  const Bytes& bytes() const noexcept { return archive_; }
  std::string_view comment() const noexcept { return archive_.view().substr(end_.offset + end_record_size); }
  std::uint64_t directory_offset() const noexcept { return end_.directory_offset; }

  /// In the order of the central directory.
  std::span<const Entry> entries() const noexcept { return entries_; }

  /// Whether something foreign, such as a program, stands before the archive.
  bool has_prefix() const noexcept;

  LocalHeader local_header(const Entry& entry) const;

  /// The data of an entry as the archive holds it.
  std::string_view raw_data(const Entry& entry) const;

  /// The content of an entry; none when it is longer or shorter than declared. Throws `Fault` when it cannot
  /// be decompressed or fails its checksum.
  std::optional<std::string> read(const Entry& entry) const;

  /// Whether `read` would give the content, or else its `Fault`, in a bounded amount of memory.
  bool verify(const Entry& entry) const;

 private:
  Bytes archive_;
  EndRecord end_;
  std::vector<Entry> entries_;
};

}  // namespace tavix::zip
