#pragma once

#include <fmt/core.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavix {

/// A refusal or failure that a caller can meet in ordinary use. Whatever threw it stays usable.
/// Any other exception is an internal error: a bug, or exhausted memory (`std::bad_alloc`).
class Error : public std::exception {
 public:
  enum class Kind : std::uint8_t {
    Invalid,      ///< Bad input, a refused value or a violated limit.
    Unsupported,  ///< A request that tavix does not implement.
    Missing,      ///< A named thing that does not exist.
    Stale,        ///< A handle whose node, tree, part or range is gone.
    Index,        ///< A position out of range.
    Io,           ///< A failed file-system operation.
  };

  Error(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  template <class... Args>
  static Error invalid(fmt::format_string<Args...> format, Args&&... args) {
    return formatted(Kind::Invalid, format, fmt::make_format_args(args...));
  }

  template <class... Args>
  static Error unsupported(fmt::format_string<Args...> format, Args&&... args) {
    return formatted(Kind::Unsupported, format, fmt::make_format_args(args...));
  }

  template <class... Args>
  static Error missing(fmt::format_string<Args...> format, Args&&... args) {
    return formatted(Kind::Missing, format, fmt::make_format_args(args...));
  }

  template <class... Args>
  static Error stale(fmt::format_string<Args...> format, Args&&... args) {
    return formatted(Kind::Stale, format, fmt::make_format_args(args...));
  }

  template <class... Args>
  static Error index(fmt::format_string<Args...> format, Args&&... args) {
    return formatted(Kind::Index, format, fmt::make_format_args(args...));
  }

  /// The `Io` error for an `errno` value, in the system's words or in our own. The message of the first adds
  /// the number: "No such file or directory (os error 2)".
  static Error io(int os_code);
  static Error io(int os_code, std::string description);

  Kind kind() const noexcept { return kind_; }

  /// The whole message. Unlike `what()`, it does not end at a NUL.
  const std::string& message() const noexcept { return message_; }

  /// The `errno` value behind an `Io` error; 0 when there is none.
  int os_code() const noexcept { return os_code_; }

  /// What went wrong in an `Io` error, without the number: the system's words or our own.
  const std::string& description() const noexcept { return description_; }

  /// The file that an `Io` error concerns, as its caller named it.
  const std::optional<std::string>& path() const noexcept { return path_; }
  void set_path(std::string_view path) { path_.emplace(path); }

  const char* what() const noexcept override { return message_.c_str(); }

 private:
  static Error formatted(Kind kind, fmt::string_view format, fmt::format_args args);

  Kind kind_;
  int os_code_ = 0;
  std::string message_;
  std::string description_;
  std::optional<std::string> path_;
};

/// Reports that `expectation`, which the code relies on, does not hold.
[[noreturn]] void internal_error(std::string_view expectation);

/// Checks an invariant or a precondition, in every build.
inline void expect(bool holds, std::string_view expectation) {
  if (!holds) [[unlikely]] {
    internal_error(expectation);
  }
}

}  // namespace tavix
