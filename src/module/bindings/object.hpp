#pragma once

#include <Python.h>

#include <exception>
#include <memory>

namespace tavix::py {

/// Unwinds to the boundary when a Python exception is already set.
struct PythonError : std::exception {};

/// An owned reference to a Python object. Needs the interpreter lock, also to be destroyed.
class Object {
 public:
  Object() = default;

  /// Takes over the result of a C API call. Throws `PythonError` when that is null.
  static Object steal(PyObject* result) {
    if (result == nullptr) throw PythonError();
    return Object(result);
  }

  static Object borrow(PyObject* object) noexcept { return Object(Py_NewRef(object)); }

  PyObject* get() const noexcept { return object_.get(); }
  PyObject* release() noexcept { return object_.release(); }

 private:
  struct Release {
    void operator()(PyObject* object) const noexcept { Py_DECREF(object); }
  };

  explicit Object(PyObject* object) noexcept : object_(object) {}

  std::unique_ptr<PyObject, Release> object_;
};

/// Throws `PythonError` for the failure status of a C API call.
inline void check(int status) {
  if (status < 0) throw PythonError();
}

}  // namespace tavix::py
