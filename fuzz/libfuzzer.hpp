#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

/// Between libFuzzer's buffers and our strings.
namespace tavix::fuzz {

inline std::string_view view_of(const std::uint8_t* data, std::size_t size) noexcept {
  return {reinterpret_cast<const char*>(data), size};
}

/// Hands a mutator's result back, and returns its size. One that does not fit gives 0: no mutation.
inline std::size_t hand_back(std::string_view result, std::uint8_t* out, std::size_t max_size) noexcept {
  if (result.size() > max_size) return 0;
  std::ranges::copy(result, out);
  return result.size();
}

/// `bytes` after one of libFuzzer's own mutations, which draw on the strings that it saw the code compare.
inline std::string mutated(std::string bytes) {
  constexpr std::size_t room_to_grow = 64;
  const std::size_t size = bytes.size();
  bytes.resize(size + room_to_grow);
  bytes.resize(LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(bytes.data()), size, bytes.size()));
  return bytes;
}

}  // namespace tavix::fuzz
