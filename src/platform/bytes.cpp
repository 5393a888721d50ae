#include "platform/bytes.hpp"

#include <sys/mman.h>

namespace tavix {

void prefer_huge_pages(std::span<char> buffer) noexcept {
  constexpr std::size_t huge_page = 2 * mebibyte;
  void* start = buffer.data();
  std::size_t size = buffer.size();
  if (std::align(huge_page, huge_page, start, size) != nullptr) {
    ::madvise(start, size - size % huge_page, MADV_HUGEPAGE);
  }
}

std::string buffer_for(std::size_t size) {
  std::string buffer;
  buffer.reserve(size);
  prefer_huge_pages({buffer.data(), size});
  return buffer;
}

Bytes Bytes::copy_of(ByteView bytes) { return Bytes(std::move(buffer_for(bytes.size()).append(bytes))); }

}  // namespace tavix
