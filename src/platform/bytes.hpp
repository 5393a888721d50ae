#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tavix {

/// Borrowed binary data. A type of its own, so that Python sees `bytes` where a `std::string_view` is `str`.
class ByteView : public std::string_view {
 public:
  constexpr ByteView() = default;
  constexpr ByteView(std::string_view bytes) noexcept : std::string_view(bytes) {}
  ByteView(const std::string& bytes) noexcept : std::string_view(bytes) {}
};

/// Immutable binary data, shared by all its copies.
class Bytes {
 public:
  explicit Bytes(std::string bytes);
  /// A large copy lies in a block of its own, off the shared heap.
  static Bytes copy_of(ByteView bytes);

  ByteView view() const noexcept { return view_; }
  std::size_t size() const noexcept { return view_.size(); }

 private:
  Bytes(std::shared_ptr<const void> owner, std::string_view view) noexcept
      : owner_(std::move(owner)), view_(view) {}

  std::shared_ptr<const void> owner_;
  std::string_view view_;
};

inline constexpr std::size_t mebibyte = std::size_t{1} << 20;

/// A hint for a fresh buffer that is about to be filled. Filling a large one costs less than the faults on
/// its pages do, so this asks for them at once, huge if possible. It does nothing for a small buffer, or
/// where the system declines.
void prepare_to_fill(std::span<char> buffer) noexcept;

/// An empty string with room for `size` bytes, and that hint.
std::string buffer_for(std::size_t size);

}  // namespace tavix
