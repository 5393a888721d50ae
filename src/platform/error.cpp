#include "platform/error.hpp"

#include <stdexcept>
#include <system_error>

namespace tavix {

Error Error::io(int os_code) {
  return io(os_code, fmt::format("{} (os error {})", std::generic_category().message(os_code), os_code));
}

Error Error::io(int os_code, std::string message) {
  Error error(Kind::Io, std::move(message));
  error.os_code_ = os_code;
  return error;
}

Error Error::formatted(Kind kind, fmt::string_view format, fmt::format_args args) {
  return {kind, fmt::vformat(format, args)};
}

void internal_error(std::string_view expectation) { throw std::logic_error(std::string(expectation)); }

}  // namespace tavix
