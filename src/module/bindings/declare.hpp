#pragma once

#include <string>
#include <string_view>

#include "module/bindings/call.hpp"
#include "module/bindings/class.hpp"

/// The vocabulary in which bindings are declared:
///
///     method<"attribute($self, id, uri, local)", &Xml::attribute>(),
///     method<"bytes($self)", &Xml::to_bytes, Gil::released>(),
///
/// The callable of a method or property is a member, or a function whose first parameter is the object. The
/// types of its parameters and result choose their conversions; see `Convert`.
namespace tavix::py {

namespace detail {

template <Literal text, auto entry, Literal doc = "">
PyMethodDef method_definition(int flags) {
  static const std::string name(signature_of<text>.name());
  static const std::string docstring = signature_of<text>.docstring(doc.view());
  // The cast through a plain function pointer is how the C API takes every calling convention.
  const auto untyped = reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(entry));
  return {name.c_str(), untyped, METH_FASTCALL | METH_KEYWORDS | flags, docstring.c_str()};
}

}  // namespace detail

template <Literal signature, auto callable, Gil gil = Gil::held, Literal doc = "">
PyMethodDef function() {
  return detail::method_definition<signature, &detail::call_function<signature, callable, gil>, doc>(0);
}

template <Literal signature, auto callable, Gil gil = Gil::held, Literal doc = "">
PyMethodDef method() {
  return detail::method_definition<signature, &detail::call_method<signature, callable, gil>, doc>(0);
}

template <Literal signature, auto callable>
PyMethodDef static_method() {
  return detail::method_definition<signature, &detail::call_function<signature, callable, Gil::held>>(
      METH_STATIC);
}

/// `callable` returns the new object. `doc` is the docstring of the class.
template <Literal signature, auto callable>
Constructor constructor(std::string_view doc = "") {
  return {&detail::call_constructor<signature, callable>, signature_of<signature>.docstring(doc)};
}

/// A C++ constructor as a callable.
template <class T, class... Parameters>
T construct(const Parameters&... values) {
  return T{values...};
}

/// A read-only attribute.
template <Literal name, auto get, Gil gil = Gil::held>
PyGetSetDef getter() {
  return {name.text.data(), &detail::call_getter<get, gil>, nullptr, nullptr, nullptr};
}

/// A writable attribute: a data member, or a getter and a setter.
template <Literal name, auto get, auto set = get>
PyGetSetDef property() {
  return {name.text.data(), &detail::call_getter<get, Gil::held>, &detail::call_setter<name, set>, nullptr,
          nullptr};
}

}  // namespace tavix::py
