#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "module/bindings/object.hpp"
#include "platform/error.hpp"

namespace tavix::py {

/// The Python class of `T`, from the first import to the end of the process.
template <class T>
inline PyTypeObject* type_object = nullptr;

/// A Python object that holds a `T`. It refers to no other Python object, so it takes no part in cycles.
template <class T>
struct Instance {
  static_assert(std::is_nothrow_move_constructible_v<T>);

  static Object create(T value) {
    expect(type_object<T> != nullptr, "A returned class is registered");
    Object object = Object::steal(PyType_GenericAlloc(type_object<T>, 0));
    std::construct_at(&value_of(object.get()), std::move(value));
    return object;
  }

  static void destroy(PyObject* object) noexcept {
    PyTypeObject* type = Py_TYPE(object);
    std::destroy_at(&value_of(object));
    type->tp_free(object);
    Py_DECREF(type);
  }

  /// Requires an instance of the class of `T`.
  static T& value_of(PyObject* object) noexcept { return reinterpret_cast<Instance*>(object)->value; }

  PyObject header;
  T value;
};

}  // namespace tavix::py
