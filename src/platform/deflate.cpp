#include "platform/deflate.hpp"

#define ZLIB_CONST
#include <libdeflate.h>
#include <zlib.h>

#include <array>
#include <new>
#include <utility>

#include "platform/bytes.hpp"
#include "platform/error.hpp"

namespace tavix::deflate {
namespace {

constexpr int level = 6;

/// At best, two bits stand for a match of 258 bytes.
constexpr std::size_t max_expansion = 1032;

template <class T>
T* allocated(T* engine) {
  if (engine == nullptr) throw std::bad_alloc();
  return engine;
}

class Inflation {
 public:
  explicit Inflation(std::string_view stream) {
    expect(std::in_range<uInt>(stream.size()), "A deflate stream is shorter than 4 GiB");
    state_.next_in = reinterpret_cast<const Bytef*>(stream.data());
    state_.avail_in = static_cast<uInt>(stream.size());
    if (inflateInit2(&state_, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  Inflation(const Inflation&) = delete;
  Inflation& operator=(const Inflation&) = delete;
  ~Inflation() { inflateEnd(&state_); }

  /// The next piece, of at most one byte more than `room`, with zlib's status.
  std::pair<std::string_view, int> next(std::uint64_t room) {
    const std::size_t wanted = room < buffer_.size() ? room + 1 : buffer_.size();
    state_.next_out = reinterpret_cast<Bytef*>(buffer_.data());
    state_.avail_out = static_cast<uInt>(wanted);
    const int status = inflate(&state_, Z_NO_FLUSH);
    return {{buffer_.data(), wanted - state_.avail_out}, status};
  }

 private:
  z_stream state_{};
  std::array<char, 8192> buffer_{};
};

}  // namespace

std::uint32_t checksum(std::string_view bytes, std::uint32_t so_far) noexcept {
  return bytes.empty() ? so_far : libdeflate_crc32(so_far, bytes.data(), bytes.size());
}

Compressor::Compressor()
    : engine_(allocated(libdeflate_alloc_compressor(level)), libdeflate_free_compressor) {}

std::string_view Compressor::compress(std::string_view content) {
  const std::size_t bound = libdeflate_deflate_compress_bound(engine_.get(), content.size());
  // Left uninitialised, so that the pages which compression has no need of are never touched.
  buffer_ = std::make_unique_for_overwrite<char[]>(bound);
  const std::size_t size =
      libdeflate_deflate_compress(engine_.get(), content.data(), content.size(), buffer_.get(), bound);
  expect(size != 0, "Compressed data fits its bound");
  return {buffer_.get(), size};
}

std::optional<std::string> inflate_exactly(std::string_view stream, std::size_t size) {
  if (size / max_expansion > stream.size()) return std::nullopt;
  const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> engine(
      allocated(libdeflate_alloc_decompressor()), libdeflate_free_decompressor);
  std::string content = buffer_for(size);
  content.resize(size);
  const auto result = libdeflate_deflate_decompress(engine.get(), stream.data(), stream.size(),
                                                    content.data(), size, nullptr);
  if (result != LIBDEFLATE_SUCCESS) return std::nullopt;
  return content;
}

Outcome inflate_in_pieces(std::string_view stream, std::uint64_t limit,
                          const std::function<void(std::string_view)>& consume) {
  Inflation inflation(stream);
  for (std::uint64_t room = limit;;) {
    const auto [piece, status] = inflation.next(room);
    if (piece.size() > room) return Outcome::too_long;
    room -= piece.size();
    consume(piece);
    switch (status) {
      case Z_OK: break;
      case Z_STREAM_END: return Outcome::complete;
      case Z_BUF_ERROR: return Outcome::truncated;
      case Z_MEM_ERROR: throw std::bad_alloc();
      default: return Outcome::corrupt;
    }
  }
}

}  // namespace tavix::deflate
