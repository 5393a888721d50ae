#pragma once

#include <cstddef>
#include <memory>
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
  explicit Bytes(std::string bytes) : bytes_(std::make_shared<const std::string>(std::move(bytes))) {}

  ByteView view() const noexcept { return *bytes_; }
  std::size_t size() const noexcept { return bytes_->size(); }

 private:
  std::shared_ptr<const std::string> bytes_;
};

inline constexpr std::size_t mebibyte = std::size_t{1} << 20;

}  // namespace tavix
