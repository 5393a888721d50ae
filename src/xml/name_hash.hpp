#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tavix::xml {

/// The `Word` that the bytes at `at` hold, read without regard to alignment.
template <class Word>
Word load_word(const char* at) noexcept {
  Word word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

/// The hash by which a parse interns names. It takes a name in a few loads: the names of a document are
/// short, and a scan that has found where one ends hashes it at once.
inline std::size_t name_hash(std::string_view name) noexcept {
  constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15;
  const char* const bytes = name.data();
  const std::size_t size = name.size();
  const auto mix = [](std::uint64_t hash, std::uint64_t word) { return (hash ^ word) * multiplier; };
  std::uint64_t hash = size;
  if (size >= sizeof(std::uint64_t)) {
    // Whole words, then the last eight bytes, which may overlap the words before.
    for (std::size_t at = 0; at + sizeof(std::uint64_t) < size; at += sizeof(std::uint64_t)) {
      hash = mix(hash, load_word<std::uint64_t>(bytes + at));
    }
    hash = mix(hash, load_word<std::uint64_t>(bytes + size - sizeof(std::uint64_t)));
  } else if (size >= sizeof(std::uint32_t)) {
    const std::uint64_t last = load_word<std::uint32_t>(bytes + size - sizeof(std::uint32_t));
    hash = mix(hash, load_word<std::uint32_t>(bytes) ^ (last << 32));
  } else if (size > 0) {
    const auto byte = [&](std::size_t at) { return std::uint64_t{static_cast<unsigned char>(bytes[at])}; };
    hash = mix(hash, byte(0) ^ (byte(size / 2) << 8) ^ (byte(size - 1) << 16));
  }
  return static_cast<std::size_t>(hash ^ (hash >> 29));
}

}  // namespace tavix::xml
