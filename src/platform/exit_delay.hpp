#pragma once

namespace tavix {

/// Holds up the exit of the process for as long as it lives. Libraries such as libxml2 and simdjson destroy
/// their tables at exit, which must not happen beside a thread that is still using them.
class ExitDelay {
 public:
  ExitDelay() noexcept;
  ExitDelay(const ExitDelay&) = delete;
  ExitDelay& operator=(const ExitDelay&) = delete;
  ~ExitDelay();

  /// Whether the exit has begun, so that it may not be waiting for this delay.
  bool is_too_late() const noexcept;

  /// Returns when no delay is left. Whoever owns the exit calls this before any static object is destroyed.
  static void await_all() noexcept;
};

}  // namespace tavix
