#pragma once

#include <fmt/core.h>

#include <cstdlib>
#include <new>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/error.hpp"

namespace tavix::test {

/// Ends the program as a failure unless the texts are equal.
inline void check_equal(std::string_view actual, std::string_view expected,
                        std::source_location where = std::source_location::current()) {
  if (actual == expected) return;
  fmt::print(stderr, "{}:{}:\n  expected {}\n  but got  {}\n", where.file_name(), where.line(), expected,
             actual);
  std::_Exit(EXIT_FAILURE);
}

/// How `work` ends: "done", "out of memory", or "refused: " or "internal: " and the message.
template <class Work>
std::string outcome(Work work) {
  try {
    work();
    return "done";
  } catch (const Error& error) {
    return "refused: " + error.message();
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::logic_error& failure) {
    return fmt::format("internal: {}", failure.what());
  }
}

}  // namespace tavix::test
