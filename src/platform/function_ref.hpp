#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace tavix {

template <class Signature>
class FunctionRef;

/// A callable lent to a function for the length of the call. Unlike `std::function` it neither copies nor
/// allocates, so that a walk which hands each node to a visitor costs no more than the visitor, and it must
/// not outlive the callable that it refers to.
template <class Result, class... Args>
class FunctionRef<Result(Args...)> {
 public:
  template <class Callable>
    requires(!std::is_same_v<std::remove_cvref_t<Callable>, FunctionRef> &&
             std::is_invocable_r_v<Result, Callable&, Args...>)
  // NOLINTNEXTLINE(google-explicit-constructor,hicpp-explicit-conversions): lent as a lambda is passed.
  FunctionRef(Callable&& callable) noexcept
      : callable_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
        call_([](void* lent, Args... args) -> Result {
          return std::invoke(*static_cast<std::remove_reference_t<Callable>*>(lent),
                             std::forward<Args>(args)...);
        }) {}

  Result operator()(Args... args) const { return call_(callable_, std::forward<Args>(args)...); }

 private:
  void* callable_;
  Result (*call_)(void*, Args...);
};

}  // namespace tavix
