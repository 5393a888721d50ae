#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "module/bindings/object.hpp"
#include "platform/exit_delay.hpp"

namespace tavix::py {

/// `tavix._core.InternalError`. It derives from BaseException, so that `except Exception` does not hide a
/// bug. Null, with a Python exception set, when it cannot be made.
PyObject* internal_error_type() noexcept;

/// Sets a Python exception of that type and throws `PythonError`.
[[noreturn]] void raise(PyObject* type, std::string_view message);

/// Sets the Python exception that stands for the C++ exception being handled.
void translate_current_exception() noexcept;

/// The one way back into the interpreter: runs `work`, which returns an `Object` or nothing, and gives its
/// outcome in the convention of the C API. No exception passes.
template <class Work>
auto guard(Work work) noexcept {
  constexpr bool returns_status = std::is_void_v<decltype(work())>;
  try {
    if constexpr (returns_status) {
      work();
      return 0;
    } else {
      return work().release();
    }
  } catch (...) {
    translate_current_exception();
  }
  if constexpr (returns_status) {
    return -1;
  } else {
    return static_cast<PyObject*>(nullptr);
  }
}

/// What becomes of the interpreter lock while a bound function works.
enum class Gil : std::uint8_t { held, released };

/// Lets other Python threads run for as long as it lives. An interpreter that exits meanwhile waits for the
/// destructor, which then never returns.
class ReleasedGil {
 public:
  ReleasedGil() noexcept;
  ReleasedGil(const ReleasedGil&) = delete;
  ReleasedGil& operator=(const ReleasedGil&) = delete;
  ~ReleasedGil();

 private:
  std::optional<ExitDelay> delay_;
  PyThreadState* thread_;
};

/// Runs `work`, which touches no Python object. A released lock is retaken after all that `work` has locked
/// is unlocked, also when it throws.
template <Gil gil, class Work>
decltype(auto) run(Work work) {
  if constexpr (gil == Gil::released) {
    const ReleasedGil released;
    return work();
  } else {
    return work();
  }
}

}  // namespace tavix::py
