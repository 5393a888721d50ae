#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct libdeflate_compressor;

/// Raw deflate streams (RFC 1951) and their checksum.
namespace tavix::deflate {

/// The CRC-32 of `bytes`, following others whose CRC-32 is `so_far`.
std::uint32_t checksum(std::string_view bytes, std::uint32_t so_far = 0) noexcept;

/// Compresses at level 6. It is costly to make, so one serves many streams.
class Compressor {
 public:
  Compressor();

  /// The result lasts until the next call.
  std::string_view compress(std::string_view content);

 private:
  std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> engine_;
  std::unique_ptr<char[]> buffer_;
};

/// The fast way, for a stream that is sound and holds exactly `size` bytes; none for any other. Nothing is
/// allocated for a size that so short a stream could not reach.
std::optional<std::string> inflate_exactly(std::string_view stream, std::size_t size);

enum class Outcome : std::uint8_t { complete, too_long, corrupt, truncated };

/// The careful way, in constant memory. Passes the content to `consume` piece by piece, and decompresses at
/// most one byte past `limit`.
Outcome inflate_in_pieces(std::string_view stream, std::uint64_t limit,
                          const std::function<void(std::string_view)>& consume);

}  // namespace tavix::deflate
