#include "platform/bytes.hpp"

#include <sys/mman.h>

#include <cstring>

#include "platform/blocks.hpp"

namespace tavix {
namespace {

/// Gives `advice` for the whole blocks of that size within `buffer`, if there are any.
void advise(std::span<char> buffer, std::size_t block, int advice) noexcept {
  void* start = buffer.data();
  std::size_t size = buffer.size();
  if (std::align(block, block, start, size) != nullptr) ::madvise(start, size - (size % block), advice);
}

}  // namespace

void prepare_to_fill(std::span<char> buffer) noexcept {
  constexpr std::size_t huge_page = 2 * mebibyte;
  constexpr std::size_t worth_a_system_call = mebibyte / 16;
  advise(buffer, huge_page, MADV_HUGEPAGE);
  advise(buffer, worth_a_system_call, MADV_POPULATE_WRITE);
}

std::string buffer_for(std::size_t size) {
  std::string buffer;
  buffer.reserve(size);
  prepare_to_fill({buffer.data(), size});
  return buffer;
}

Bytes::Bytes(std::string bytes) {
  auto owned = std::make_shared<const std::string>(std::move(bytes));
  view_ = *owned;
  owner_ = std::move(owned);
}

Bytes Bytes::copy_of(ByteView bytes) {
  if (bytes.size() < blocks::consolidating_request) return Bytes(std::string(bytes));
  const std::size_t size = bytes.size();
  std::shared_ptr<char> block(static_cast<char*>(blocks::take(size)),
                              [size](char* taken) { blocks::give_back(taken, size); });
  prepare_to_fill({block.get(), size});
  std::memcpy(block.get(), bytes.data(), size);
  const std::string_view view(block.get(), size);
  return {std::move(block), view};
}

}  // namespace tavix
