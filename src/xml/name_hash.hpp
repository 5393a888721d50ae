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

/// One step of the hashes below: `hash` with `word` mixed in.
constexpr std::uint64_t hash_mix(std::uint64_t hash, std::uint64_t word) noexcept {
  return (hash ^ word) * 0x9E3779B97F4A7C15;
}

/// The last step of the hashes below, which folds the high bits into the low ones that pick a slot.
constexpr std::size_t hash_finish(std::uint64_t hash) noexcept {
  return static_cast<std::size_t>(hash ^ (hash >> 29));
}

/// The hash by which a parse interns names. It takes a name in a few loads: the names of a document are
/// short, and a scan that has found where one ends hashes it at once.
inline std::size_t name_hash(std::string_view name) noexcept {
  const char* const bytes = name.data();
  const std::size_t size = name.size();
  std::uint64_t hash = size;
  if (size >= sizeof(std::uint64_t)) {
    // Whole words, then the last eight bytes, which may overlap the words before.
    for (std::size_t at = 0; at + sizeof(std::uint64_t) < size; at += sizeof(std::uint64_t)) {
      hash = hash_mix(hash, load_word<std::uint64_t>(bytes + at));
    }
    hash = hash_mix(hash, load_word<std::uint64_t>(bytes + size - sizeof(std::uint64_t)));
  } else if (size >= sizeof(std::uint32_t)) {
    const std::uint64_t last = load_word<std::uint32_t>(bytes + size - sizeof(std::uint32_t));
    hash = hash_mix(hash, load_word<std::uint32_t>(bytes) ^ (last << 32));
  } else if (size > 0) {
    const auto byte = [&](std::size_t at) { return std::uint64_t{static_cast<unsigned char>(bytes[at])}; };
    hash = hash_mix(hash, byte(0) ^ (byte(size / 2) << 8) ^ (byte(size - 1) << 16));
  }
  return hash_finish(hash);
}

/// A hash of a tag, from "<" to ">", that reads it in three places at most: the first and last eight bytes
/// and those in the middle tell the tags of a document apart well enough for a memo that may miss.
inline std::size_t tag_hash(std::string_view tag) noexcept {
  constexpr std::size_t word = sizeof(std::uint64_t);
  if (tag.size() <= 2 * word) return name_hash(tag);
  std::uint64_t hash = tag.size();
  for (const std::size_t at : {std::size_t{0}, tag.size() / 2 - word / 2, tag.size() - word}) {
    hash = hash_mix(hash, load_word<std::uint64_t>(tag.data() + at));
  }
  return hash_finish(hash);
}

}  // namespace tavix::xml
