#include "images/sniff.hpp"

#include <cstddef>

#include "platform/containers.hpp"

namespace tavix::images {
namespace {

using namespace std::string_view_literals;

std::uint32_t byte_at(std::string_view data, std::size_t offset) {
  return static_cast<unsigned char>(data[offset]);
}

std::uint32_t big_endian_16(std::string_view data, std::size_t offset) {
  return byte_at(data, offset) << 8 | byte_at(data, offset + 1);
}

std::uint32_t big_endian_32(std::string_view data, std::size_t offset) {
  return big_endian_16(data, offset) << 16 | big_endian_16(data, offset + 2);
}

std::uint32_t little_endian_16(std::string_view data, std::size_t offset) {
  return byte_at(data, offset + 1) << 8 | byte_at(data, offset);
}

/// What is left of `data` after `count` bytes, if anything.
std::string_view after(std::string_view data, std::uint64_t count) {
  return count < data.size() ? data.substr(count) : std::string_view();
}

/// A unit of length, by its size in tenths of a millimetre.
enum class Unit : std::uint16_t { inch = 254, centimetre = 100, metre = 10'000 };

/// A density as dots per inch, rounded to the nearest. One that comes to nothing is taken as not stated.
std::uint32_t dots_per_inch(std::uint64_t dots, Unit per) {
  const auto unit = static_cast<std::uint64_t>(per);
  const auto rounded =
      static_cast<std::uint32_t>((dots * static_cast<std::uint64_t>(Unit::inch) + unit / 2) / unit);
  return rounded == 0 ? Axis::default_dots_per_inch : rounded;
}

constexpr std::string_view png_signature = "\x89PNG\r\n\x1A\n";

/// The data from the first chunk of that type on; empty when there is none.
std::string_view find_png_chunk(std::string_view data, std::string_view type) {
  constexpr std::uint64_t framing = 12;  // The length, the type and the checksum.
  for (auto chunk = after(data, png_signature.size()); chunk.size() >= 8;
       chunk = after(chunk, framing + big_endian_32(chunk, 0))) {
    if (chunk.substr(4, 4) == type) return chunk;
  }
  return {};
}

std::optional<ImageInfo> sniff_png(std::string_view data) {
  if (data.size() < 24) return std::nullopt;
  ImageInfo image{"image/png", {big_endian_32(data, 16)}, {big_endian_32(data, 20)}};
  const std::string_view density = find_png_chunk(data, "pHYs");
  if (const bool is_per_metre = density.size() > 16 && byte_at(density, 16) == 1; is_per_metre) {
    image.x.dots_per_inch = dots_per_inch(big_endian_32(density, 8), Unit::metre);
    image.y.dots_per_inch = dots_per_inch(big_endian_32(density, 12), Unit::metre);
  }
  return image;
}

bool is_jfif_header(std::string_view segment) {
  return byte_at(segment, 1) == 0xE0 && segment.substr(4).starts_with("JFIF\0"sv);
}

/// The three exceptions are tables and a reserved marker.
bool is_start_of_frame(std::string_view segment) {
  const std::uint32_t marker = byte_at(segment, 1);
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

/// Without a unit the densities give only the shape of a pixel.
void read_jfif_density(std::string_view segment, ImageInfo& image) {
  const std::uint32_t code = byte_at(segment, 11);
  if (code != 1 && code != 2) return;
  const Unit unit = code == 1 ? Unit::inch : Unit::centimetre;
  image.x.dots_per_inch = dots_per_inch(big_endian_16(segment, 12), unit);
  image.y.dots_per_inch = dots_per_inch(big_endian_16(segment, 14), unit);
}

std::optional<ImageInfo> sniff_jpeg(std::string_view data) {
  ImageInfo image{"image/jpeg", {}, {}};
  for (auto segment = after(data, 2); segment.size() >= 4 && byte_at(segment, 0) == 0xFF;
       segment = after(segment, 2 + big_endian_16(segment, 2))) {
    if (is_jfif_header(segment)) {
      if (segment.size() < 16) break;
      read_jfif_density(segment, image);
    } else if (is_start_of_frame(segment)) {
      if (segment.size() < 9) break;
      image.y.pixels = big_endian_16(segment, 5);
      image.x.pixels = big_endian_16(segment, 7);
      return image;
    }
  }
  return std::nullopt;
}

std::optional<ImageInfo> sniff_gif(std::string_view data) {
  if (data.size() < 10) return std::nullopt;
  return ImageInfo{"image/gif", {little_endian_16(data, 6)}, {little_endian_16(data, 8)}};
}

}  // namespace

std::optional<ImageInfo> sniff(ByteView data) noexcept {
  if (data.starts_with(png_signature)) return sniff_png(data);
  if (data.starts_with("\xFF\xD8")) return sniff_jpeg(data);
  if (is_one_of(data.substr(0, 6), {"GIF87a", "GIF89a"})) return sniff_gif(data);
  return std::nullopt;
}

}  // namespace tavix::images
