#pragma once

#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "module/bindings/boundary.hpp"
#include "module/bindings/convert.hpp"
#include "module/bindings/signature.hpp"

/// The way of a call from Python: convert the arguments, do the work, and only then, with every lock of the
/// work released, build the result.
namespace tavix::py::detail {

/// The parameter types of a callable without qualifiers, the object of a member first. Never called.
template <class Result, class... Parameters>
std::tuple<std::remove_cvref_t<Parameters>...> parameters_of(Result (*)(Parameters...));
template <class Result, class Self, class... Parameters>
std::tuple<Self, std::remove_cvref_t<Parameters>...> parameters_of(Result (Self::*)(Parameters...) const);
template <class Result, class Self, class... Parameters>
std::tuple<Self, std::remove_cvref_t<Parameters>...> parameters_of(Result (Self::*)(Parameters...));
template <class Field, class Self>
  requires std::is_object_v<Field>
std::tuple<Self> parameters_of(Field Self::*);

template <auto callable>
using ParametersOf = decltype(parameters_of(callable));

template <auto callable, std::size_t index>
using ParameterOf = std::tuple_element_t<index, ParametersOf<callable>>;

/// What converting an argument gives: a value, or a reference into the Python object for a registered class.
template <class T>
using Converted = decltype(Convert<T>::from(std::declval<Argument>()));

/// The C++ object on which the method `callable` is called.
template <auto callable>
auto& self_of(PyObject* self) noexcept {
  return Instance<ParameterOf<callable, 0>>::value_of(self);
}

template <Gil gil, class Work>
Object result_of(Work work) {
  if constexpr (std::is_void_v<decltype(work())>) {
    run<gil>(work);
    return Object::borrow(Py_None);
  } else {
    return to_python(run<gil>(work));
  }
}

/// Calls `callable` with `self`, if there is one, and the converted `arguments`.
template <Literal text, auto callable, Gil gil, class... Self>
Object call(const Arguments& arguments, Self&... self) {
  constexpr std::size_t skipped = sizeof...(Self);
  constexpr std::size_t count = signature_of<text>.parameters().size();
  static_assert(skipped + count == std::tuple_size_v<ParametersOf<callable>>,
                "The signature fits the callable");

  return [&]<std::size_t... index>(std::index_sequence<index...>) {
    // Braces convert from left to right, so the first bad argument is the one reported.
    [[maybe_unused]] std::tuple<Converted<ParameterOf<callable, skipped + index>>...> values{
        Convert<ParameterOf<callable, skipped + index>>::from(
            {arguments[index], signature_of<text>.parameters()[index].name})...};
    return result_of<gil>([&]() -> decltype(auto) {
      return std::invoke(
          callable, self...,
          std::forward<std::tuple_element_t<index, decltype(values)>>(std::get<index>(values))...);
    });
  }(std::make_index_sequence<count>());
}

template <Literal text, auto callable, Gil gil>
PyObject* call_function(PyObject* /*module*/, PyObject* const* values, Py_ssize_t count,
                        PyObject* keywords) noexcept {
  return guard([&] { return call<text, callable, gil>({signature_of<text>, values, count, keywords}); });
}

template <Literal text, auto callable, Gil gil>
PyObject* call_method(PyObject* self, PyObject* const* values, Py_ssize_t count,
                      PyObject* keywords) noexcept {
  return guard([&] {
    return call<text, callable, gil>({signature_of<text>, values, count, keywords}, self_of<callable>(self));
  });
}

template <Literal text, auto callable>
PyObject* call_constructor(PyTypeObject* /*type*/, PyObject* positional, PyObject* keywords) noexcept {
  return guard([&] { return call<text, callable, Gil::held>({signature_of<text>, positional, keywords}); });
}

template <auto callable, Gil gil>
PyObject* call_getter(PyObject* self, void* /*closure*/) noexcept {
  return guard([&] {
    return result_of<gil>([&]() -> decltype(auto) { return std::invoke(callable, self_of<callable>(self)); });
  });
}

/// `callable` is a data member, or takes the object and the new value.
template <Literal name, auto callable>
int call_setter(PyObject* self, PyObject* value, void* /*closure*/) noexcept {
  return guard([&] {
    if (value == nullptr) raise(PyExc_AttributeError, "can't delete attribute");
    auto& object = self_of<callable>(self);
    if constexpr (std::is_member_object_pointer_v<decltype(callable)>) {
      object.*callable = Convert<std::remove_cvref_t<decltype(object.*callable)>>::from({value, name.view()});
    } else {
      std::invoke(callable, object, Convert<ParameterOf<callable, 1>>::from({value, name.view()}));
    }
  });
}

}  // namespace tavix::py::detail
