#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bytes.hpp"
#include "platform/deflate.hpp"
#include "platform/zip_format.hpp"

namespace tavix::zip {

/// How an entry is written. Each is a regular file of a Unix host.
struct Options {
  /// The method, time and permissions of an existing entry, as far as it has sensible ones.
  static Options of(const Entry& entry);

  Method method = Method::deflated;
  Timestamp modified;
  std::uint32_t permissions = 0644;
};

/// What an entry of that name adds to an archive, beside its data.
constexpr std::size_t overhead(std::string_view name) noexcept {
  return local_header_size + central_header_size + 2 * name.size();
}

/// Builds an archive in memory, with no ZIP64 records, extra fields or data descriptors. What would need
/// ZIP64 or be mistaken for it, and a name too long for its field, is a `Fault`.
class Writer {
 public:
  explicit Writer(std::size_t expected_size = 0) : out_(buffer_for(expected_size)) {}

  /// Requires an ASCII name.
  void add(std::string_view name, std::string_view content, const Options& options = {});

  /// Takes over an entry of another archive, with its comment, given its data as that archive holds it.
  void copy(const Entry& entry, std::string_view raw_data);

  std::string finish(std::string_view comment = {}) &&;

 private:
  struct Header;
  void write(const Header& header, std::string_view raw_data);

  std::string out_;
  std::string directory_;
  std::size_t entry_count_ = 0;
  deflate::Compressor compressor_;
};

}  // namespace tavix::zip
