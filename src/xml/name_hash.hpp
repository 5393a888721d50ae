#pragma once

#include <cstddef>
#include <string_view>

namespace tavix::xml {

/// The hash by which a parse interns names, taken a byte at a time so that a scan can take it as it reads.
constexpr std::size_t name_hash_step(std::size_t hash, char c) noexcept {
  return (hash * 31) + static_cast<unsigned char>(c);
}

constexpr std::size_t name_hash(std::string_view name) noexcept {
  std::size_t hash = 0;
  for (const char c : name) hash = name_hash_step(hash, c);
  return hash;
}

}  // namespace tavix::xml
