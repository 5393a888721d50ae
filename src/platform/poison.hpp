#pragma once

#include <new>
#include <utility>

#include "platform/error.hpp"

namespace tavix {

/// Remembers that an internal error interrupted work on some state, which may since be inconsistent.
/// It belongs beside that state, under the same lock.
class Poison {
 public:
  bool is_set() const noexcept { return set_; }

  /// Runs `work`. Any exception but an `Error` sets the poison for good on its way out, except that running
  /// out of memory sets it only when `changed()` says that the work had begun to change the state.
  template <class Work, class Changed>
  decltype(auto) watch(Work&& work, Changed&& changed) {
    try {
      return std::forward<Work>(work)();
    } catch (const Error&) {
      throw;
    } catch (const std::bad_alloc&) {
      if (changed()) set_ = true;
      throw;
    } catch (...) {
      set_ = true;
      throw;
    }
  }

 private:
  bool set_ = false;
};

}  // namespace tavix
