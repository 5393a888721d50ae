#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xsd/view.hpp"

namespace tavix::xsd {

/// One complaint of libxml2.
struct Violation {
  int code;
  std::string message;                 ///< Trimmed, and well-formed UTF-8.
  std::optional<std::size_t> element;  ///< The number in document order, from 0, of the element concerned.

  /// Whether it says that an element has children it should not have, or lacks some.
  bool concerns_content_model() const noexcept;
};

/// The bundled XSD files, compiled by libxml2. No other code calls that library, but for `View`, which builds
/// the trees that it validates.
class Validator {
 public:
  /// The calling thread's validator, which it keeps until it ends. The first call compiles it, from files in
  /// a temporary directory that is gone when the call ends. Throws `Io` if they cannot be written and
  /// `Invalid` if they do not compile; the next call then tries again.
  static Validator& of_this_thread();

  /// Throws `Invalid` if libxml2 gives up.
  std::vector<Violation> validate(const View& view);

 private:
  struct Compiled;

  Validator();
  ~Validator();

  std::unique_ptr<Compiled> compiled_;
};

}  // namespace tavix::xsd
