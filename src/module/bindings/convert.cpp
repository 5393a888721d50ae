#include "module/bindings/convert.hpp"

#include <algorithm>
#include <iterator>

#include "module/bindings/boundary.hpp"
#include "xml/limits.hpp"

namespace tavix::py {
namespace {

template <class Integer>
Integer to_integer(Argument argument, Integer (*extract)(PyObject*)) {
  if (PyIndex_Check(argument.object) == 0) argument.refuse("int");
  const Integer value = extract(Object::steal(PyNumber_Index(argument.object)).get());
  if (value == static_cast<Integer>(-1) && PyErr_Occurred() != nullptr) {
    PyErr_Clear();
    refuse_range(argument);
  }
  return value;
}

}  // namespace

void Argument::refuse(std::string_view expected) const {
  raise(PyExc_TypeError,
        fmt::format("argument '{}': expected {}, not {}", name, expected, Py_TYPE(object)->tp_name));
}

void refuse_range(Argument argument) {
  raise(PyExc_OverflowError, fmt::format("argument '{}': integer out of range", argument.name));
}

std::int64_t to_signed(Argument argument) { return to_integer(argument, PyLong_AsLongLong); }

std::uint64_t to_unsigned(Argument argument) { return to_integer(argument, PyLong_AsUnsignedLongLong); }

Object sequence_items(Argument argument) {
  if (PyUnicode_Check(argument.object) || PySequence_Check(argument.object) == 0) {
    argument.refuse("a sequence other than str");
  }
  return Object::steal(PySequence_Tuple(argument.object));
}

Object dict_items(Argument argument) {
  if (!PyDict_Check(argument.object)) argument.refuse("dict");
  return Object::steal(PyDict_Items(argument.object));
}

bool Convert<bool>::from(Argument argument) {
  if (!PyBool_Check(argument.object)) argument.refuse("bool");
  return argument.object == Py_True;
}

NodeId Convert<NodeId>::from(Argument argument) {
  return static_cast<NodeId>(std::min<std::uint64_t>(to_unsigned(argument), xml::max_slots));
}

std::string_view Convert<std::string_view>::from(Argument argument) {
  if (!PyUnicode_Check(argument.object)) argument.refuse("str");
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(argument.object, &size);
  if (text == nullptr) throw PythonError();
  return {text, static_cast<std::size_t>(size)};
}

Object Convert<std::string_view>::to(std::string_view text) {
  return Object::steal(PyUnicode_FromStringAndSize(text.data(), std::ssize(text)));
}

ByteView Convert<ByteView>::from(Argument argument) {
  if (!PyBytes_Check(argument.object)) argument.refuse("bytes");
  return std::string_view(PyBytes_AS_STRING(argument.object), PyBytes_GET_SIZE(argument.object));
}

Object Convert<ByteView>::to(ByteView bytes) {
  Object result = Object::steal(PyBytes_FromStringAndSize(nullptr, std::ssize(bytes)));
  const std::span<char> buffer(PyBytes_AS_STRING(result.get()), bytes.size());
  prepare_to_fill(buffer);
  bytes.copy(buffer.data(), buffer.size());
  return result;
}

ByteSequence Convert<ByteSequence>::from(Argument argument) {
  if (PyBytes_Check(argument.object)) return {std::string(Convert<ByteView>::from(argument))};
  const auto values = Convert<std::vector<std::uint8_t>>::from(argument);
  return {std::string(values.begin(), values.end())};
}

std::vector<Bytes> Convert<std::vector<Bytes>>::from(Argument argument) {
  std::vector<Bytes> fragments;
  for (std::string& fragment : Convert<std::vector<ByteSequence>>::from(argument)) {
    fragments.emplace_back(std::move(fragment));
  }
  return fragments;
}

}  // namespace tavix::py
