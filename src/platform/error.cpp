#include "platform/error.hpp"

#include <stdexcept>
#include <system_error>

namespace tavix {

Error Error::io(int os_code) {
  Error error = io(os_code, std::generic_category().message(os_code));
  error.message_ = fmt::format("{} (os error {})", error.description_, os_code);
  return error;
}

Error Error::io(int os_code, std::string description) {
  Error error(Kind::Io, description);
  error.os_code_ = os_code;
  error.description_ = std::move(description);
  return error;
}

Error Error::formatted(Kind kind, fmt::string_view format, fmt::format_args args) {
  return {kind, fmt::vformat(format, args)};
}

void internal_error(std::string_view expectation) { throw std::logic_error(std::string(expectation)); }

}  // namespace tavix
