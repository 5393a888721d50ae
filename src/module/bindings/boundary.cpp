#include "module/bindings/boundary.hpp"

#include <unistd.h>

#include <cerrno>
#include <exception>
#include <iterator>
#include <new>

#include "platform/error.hpp"

namespace tavix::py {
namespace {

PyObject* os_error_type(int os_code) noexcept {
  switch (os_code) {
    case ENOENT: return PyExc_FileNotFoundError;
    case EACCES:
    case EPERM: return PyExc_PermissionError;
    case ECONNREFUSED: return PyExc_ConnectionRefusedError;
    case ECONNRESET: return PyExc_ConnectionResetError;
    case ECONNABORTED: return PyExc_ConnectionAbortedError;
    case EPIPE: return PyExc_BrokenPipeError;
    case EEXIST: return PyExc_FileExistsError;
    case EAGAIN: return PyExc_BlockingIOError;
    case ENOTDIR: return PyExc_NotADirectoryError;
    case EISDIR: return PyExc_IsADirectoryError;
    case ETIMEDOUT: return PyExc_TimeoutError;
    case EINTR: return PyExc_InterruptedError;
    case ENOMEM: return PyExc_MemoryError;
    default: return PyExc_OSError;
  }
}

PyObject* exception_type(const Error& error) noexcept {
  switch (error.kind()) {
    case Error::Kind::Invalid: return PyExc_ValueError;
    case Error::Kind::Unsupported: return PyExc_NotImplementedError;
    case Error::Kind::Missing: return PyExc_KeyError;
    case Error::Kind::Stale: return PyExc_ReferenceError;
    case Error::Kind::Index: return PyExc_IndexError;
    case Error::Kind::Io: break;
  }
  return os_error_type(error.os_code());
}

/// Null, with a Python exception set, when it cannot be made.
PyObject* decoded(std::string_view text) noexcept {
  return PyUnicode_DecodeUTF8(text.data(), std::ssize(text), "replace");
}

/// When the type or the message cannot be made, the exception of that failure stands instead.
void set_exception(PyObject* type, std::string_view message) noexcept {
  if (type == nullptr) return;
  PyObject* text = decoded(message);
  if (text == nullptr) return;
  PyErr_SetObject(type, text);
  Py_DECREF(text);
}

void set_attribute(const Object& exception, const char* name, Object value) {
  check(PyObject_SetAttrString(exception.get(), name, value.get()));
}

/// The message stays the only argument. The number, the description and the file are set on the instance
/// after it is made, as passing them to the constructor would make them its arguments; `str()` then reads as
/// that of Python's own errors. When a piece cannot be made, the exception of that failure stands instead.
void set_os_error(PyObject* type, const Error& error) noexcept {
  try {
    const Object message = Object::steal(decoded(error.message()));
    const Object exception = Object::steal(PyObject_CallOneArg(type, message.get()));
    if (const int code = error.os_code(); code != 0) {
      set_attribute(exception, "errno", Object::steal(PyLong_FromLong(code)));
    }
    set_attribute(exception, "strerror", Object::steal(decoded(error.description())));
    if (const auto& path = error.path()) set_attribute(exception, "filename", Object::steal(decoded(*path)));
    PyErr_SetObject(type, exception.get());
  } catch (const PythonError&) {
    return;
  }
}

void set_exception(const Error& error) noexcept {
  PyObject* const type = exception_type(error);
  if (error.kind() == Error::Kind::Io && PyErr_GivenExceptionMatches(type, PyExc_OSError) != 0) {
    set_os_error(type, error);
  } else {
    set_exception(type, error.message());
  }
}

/// An exiting interpreter ends each daemon thread that asks for its lock, with `pthread_exit`. That unwinds
/// the stack like an exception, but aborts the process if it meets `noexcept` or if its handler ends. So it
/// must not.
[[noreturn]] void sleep_until_exit() noexcept {
  for (;;) pause();
}

}  // namespace

PyObject* internal_error_type() noexcept {
  static PyObject* type = nullptr;  // Guarded by the interpreter lock, and kept for the life of the process.
  if (type == nullptr) {
    type = PyErr_NewExceptionWithDoc("tavix._core.InternalError", "A bug in tavix.", PyExc_BaseException,
                                     nullptr);
  }
  return type;
}

void raise(PyObject* type, std::string_view message) {
  set_exception(type, message);
  throw PythonError();
}

void translate_current_exception() noexcept {
  // No C++ exception, so the thread is being ended, inside Python code that a conversion ran.
  if (!std::current_exception()) sleep_until_exit();
  try {
    throw;
  } catch (const PythonError&) {
    return;
  } catch (const Error& error) {
    set_exception(error);
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& failure) {
    set_exception(internal_error_type(), failure.what());
  } catch (...) {
    set_exception(internal_error_type(), "Unknown failure");
  }
}

ReleasedGil::ReleasedGil() noexcept : delay_(std::in_place) {
  [[maybe_unused]] static const int registered = Py_AtExit(ExitDelay::await_all);
  thread_ = PyEval_SaveThread();
}

ReleasedGil::~ReleasedGil() {
  delay_.reset();
  try {
    PyEval_RestoreThread(thread_);
  } catch (...) {
    sleep_until_exit();
  }
}

}  // namespace tavix::py
