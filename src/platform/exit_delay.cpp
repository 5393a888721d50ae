#include "platform/exit_delay.hpp"

#include <pthread.h>

#include <atomic>

namespace tavix {
namespace {

std::atomic<int> delays = 0;
std::atomic<bool> exiting = false;

/// The child of a fork has none of the threads that caused the delays.
[[maybe_unused]] const int forget_delays_in_child = pthread_atfork(nullptr, nullptr, [] { delays = 0; });

}  // namespace

ExitDelay::ExitDelay() noexcept { ++delays; }

ExitDelay::~ExitDelay() {
  if (--delays == 0 && exiting) delays.notify_all();
}

// NOLINTNEXTLINE(readability-convert-member-functions-to-static): the answer holds only under a delay.
bool ExitDelay::is_too_late() const noexcept { return exiting; }

void ExitDelay::await_all() noexcept {
  exiting = true;
  for (int left = delays; left != 0; left = delays) delays.wait(left);
}

}  // namespace tavix
