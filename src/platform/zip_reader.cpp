// The content of an archive's entries. Their records are read in zip_directory.cpp.

#include "platform/zip_reader.hpp"

#include "platform/deflate.hpp"

namespace tavix::zip {
namespace {

/// An entry up to this size is verified whole, which is several times faster than in pieces.
constexpr std::uint64_t max_verified_whole = 16 * mebibyte;

/// None leaves it to `scan` to say what, if anything, is wrong.
std::optional<std::string> inflate_sound(const Entry& entry, std::string_view raw) {
  if (entry.method != Method::deflated) return std::nullopt;
  std::optional<std::string> content = deflate::inflate_exactly(raw, entry.size);
  if (content && deflate::checksum(*content) != entry.crc) content.reset();
  return content;
}

template <class Consume>
deflate::Outcome decompress(const Entry& entry, std::string_view raw, Consume consume) {
  if (!entry.has_known_method()) throw Fault("unsupported compression method");
  // Some writers give an empty entry no deflate stream at all.
  if (entry.method == Method::deflated && !raw.empty()) {
    return deflate::inflate_in_pieces(raw, entry.size, consume);
  }
  if (raw.size() > entry.size) return deflate::Outcome::too_long;
  consume(raw);
  return deflate::Outcome::complete;
}

/// Passes the content to `consume` in pieces, and returns whether it has the declared size.
template <class Consume>
bool scan(const Entry& entry, std::string_view raw, Consume consume) {
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  const deflate::Outcome outcome = decompress(entry, raw, [&](std::string_view piece) {
    size += piece.size();
    crc = deflate::checksum(piece, crc);
    consume(piece);
  });
  if (outcome == deflate::Outcome::too_long) return false;
  if (outcome == deflate::Outcome::corrupt) throw Fault("corrupt deflate stream");
  if (outcome == deflate::Outcome::truncated) throw Fault("incomplete deflate stream");
  if (crc != entry.crc) throw Fault("Invalid checksum");
  return size == entry.size;
}

}  // namespace

std::optional<std::string> Reader::read(const Entry& entry) const {
  const std::string_view raw = raw_data(entry);
  if (std::optional<std::string> content = inflate_sound(entry, raw)) return content;
  std::string content;
  if (!scan(entry, raw, [&](std::string_view piece) { content += piece; })) return std::nullopt;
  return content;
}

bool Reader::verify(const Entry& entry) const {
  const std::string_view raw = raw_data(entry);
  if (entry.size <= max_verified_whole && inflate_sound(entry, raw)) return true;
  return scan(entry, raw, [](std::string_view /*piece*/) {});
}

}  // namespace tavix::zip
