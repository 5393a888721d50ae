#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "module/bindings/instance.hpp"
#include "module/bindings/object.hpp"
#include "platform/bytes.hpp"
#include "xml/node_id.hpp"

/// Conversion between Python and C++ values. It is strict: no `bytes` for a `str`, no `int` for a `bool`.
namespace tavix::py {

/// A Python value on its way in, with the parameter that messages name.
struct Argument {
  /// A part of this value, such as an item of a sequence.
  Argument part(PyObject* item) const noexcept { return {item, name}; }

  /// Raises the TypeError for a value that is not what was `expected`.
  [[noreturn]] void refuse(std::string_view expected) const;

  PyObject* object;
  std::string_view name;
};

/// `from` converts an argument and `to` a result. Any type without a specialisation is a registered class.
template <class T>
struct Convert {
  static T& from(Argument argument) {
    if (!Py_IS_TYPE(argument.object, type_object<T>)) argument.refuse(type_object<T>->tp_name);
    return Instance<T>::value_of(argument.object);
  }
  static Object to(T value) { return Instance<T>::create(std::move(value)); }
};

template <class T>
Object to_python(T&& value) {
  return Convert<std::remove_cvref_t<T>>::to(std::forward<T>(value));
}

/// A type that points into its argument, and so cannot stand for an item of a container, which may go away.
template <class T>
concept Borrowed = std::derived_from<T, std::string_view>;

std::int64_t to_signed(Argument argument);
std::uint64_t to_unsigned(Argument argument);
[[noreturn]] void refuse_range(Argument argument);

/// The items of any sequence but a `str`, or the pairs of a `dict`, as a copy that nobody else can change.
Object sequence_items(Argument argument);
Object dict_items(Argument argument);

template <>
struct Convert<bool> {
  static bool from(Argument argument);
  static Object to(bool value) { return Object::borrow(value ? Py_True : Py_False); }
};

template <std::integral T>
struct Convert<T> {
  static T from(Argument argument) {
    const auto wide = [&] {
      if constexpr (std::signed_integral<T>) {
        return to_signed(argument);
      } else {
        return to_unsigned(argument);
      }
    }();
    if (!std::in_range<T>(wide)) refuse_range(argument);
    return static_cast<T>(wide);
  }
  static Object to(T value) {
    if constexpr (std::signed_integral<T>) {
      return Object::steal(PyLong_FromLongLong(value));
    } else {
      return Object::steal(PyLong_FromUnsignedLongLong(value));
    }
  }
};

template <>
struct Convert<NodeId> {
  /// Any unsigned 64-bit integer is an id; those past the last slot name no live node.
  static NodeId from(Argument argument);
  static Object to(NodeId id) { return to_python(xml::slot_of(id)); }
};

template <>
struct Convert<std::string_view> {
  static std::string_view from(Argument argument);
  static Object to(std::string_view text);
};

template <>
struct Convert<std::string> : Convert<std::string_view> {
  static std::string from(Argument argument) {
    return std::string(Convert<std::string_view>::from(argument));
  }
};

template <>
struct Convert<ByteView> {
  static ByteView from(Argument argument);
  static Object to(ByteView bytes);
};

template <>
struct Convert<Bytes> {
  static Bytes from(Argument argument) { return Bytes::copy_of(Convert<ByteView>::from(argument)); }
  static Object to(const Bytes& bytes) { return to_python(bytes.view()); }
};

/// A parameter that takes `bytes`, or any other sequence of integers from 0 to 255.
struct ByteSequence : std::string {};

template <>
struct Convert<ByteSequence> {
  static ByteSequence from(Argument argument);
};

template <>
struct Convert<std::monostate> {
  static Object to(std::monostate /*nothing*/) { return Object::borrow(Py_None); }
};

/// None, or a `T`.
template <class T>
struct Convert<std::optional<T>> {
  static std::optional<T> from(Argument argument) {
    if (argument.object == Py_None) return std::nullopt;
    return Convert<T>::from(argument);
  }
  static Object to(std::optional<T> value) {
    return value ? to_python(std::move(*value)) : to_python(std::monostate());
  }
};

/// A parameter whose default the signature shows as `...`: it may be left out, but may not be None.
template <class T>
struct Omissible {
  std::optional<T> given;
};

template <class T>
struct Convert<Omissible<T>> {
  static Omissible<T> from(Argument argument) {
    if (argument.object == nullptr) return {};
    return {Convert<T>::from(argument)};
  }
};

/// Any sequence but a `str` on the way in, a `list` on the way out.
template <class T>
struct Convert<std::vector<T>> {
  static std::vector<T> from(Argument argument)
    requires(!Borrowed<T>)
  {
    const Object items = sequence_items(argument);
    const Py_ssize_t count = PyTuple_GET_SIZE(items.get());
    std::vector<T> values;
    values.reserve(count);
    for (Py_ssize_t i = 0; i < count; ++i) {
      values.push_back(Convert<T>::from(argument.part(PyTuple_GET_ITEM(items.get(), i))));
    }
    return values;
  }
  static Object to(const std::vector<T>& values) {
    Object list = Object::steal(PyList_New(0));
    for (const T& value : values) check(PyList_Append(list.get(), to_python(value).get()));
    return list;
  }
};

/// Fragments of markup, each of which may be any `ByteSequence`.
template <>
struct Convert<std::vector<Bytes>> {
  static std::vector<Bytes> from(Argument argument);
};

template <class T>
void set_item(const Object& dict, std::string_view key, T&& value) {
  check(PyDict_SetItem(dict.get(), to_python(key).get(), to_python(std::forward<T>(value)).get()));
}

/// A `dict` with `str` keys.
template <class Key, class T, class Less>
struct Convert<std::map<Key, T, Less>> {
  static std::map<Key, T, Less> from(Argument argument)
    requires(!Borrowed<Key> && !Borrowed<T>)
  {
    const Object items = dict_items(argument);
    std::map<Key, T, Less> values;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.get()); ++i) {
      PyObject* item = PyList_GET_ITEM(items.get(), i);
      Key key = Convert<Key>::from(argument.part(PyTuple_GET_ITEM(item, 0)));
      values.insert_or_assign(std::move(key), Convert<T>::from(argument.part(PyTuple_GET_ITEM(item, 1))));
    }
    return values;
  }
  static Object to(const std::map<Key, T, Less>& values) {
    Object dict = Object::steal(PyDict_New());
    for (const auto& [key, value] : values) set_item(dict, key, value);
    return dict;
  }
};

template <class... Ts>
Object tuple_of(Ts&&... values) {
  return Object::steal(PyTuple_Pack(sizeof...(Ts), to_python(std::forward<Ts>(values)).get()...));
}

template <class... Ts>
struct Convert<std::tuple<Ts...>> {
  static Object to(const std::tuple<Ts...>& values) { return std::apply(tuple_of<const Ts&...>, values); }
};

template <class First, class Second>
struct Convert<std::pair<First, Second>> {
  static Object to(const std::pair<First, Second>& pair) { return tuple_of(pair.first, pair.second); }
};

template <class... Ts>
struct Convert<std::variant<Ts...>> {
  static Object to(const std::variant<Ts...>& value) {
    return std::visit([](const auto& alternative) { return to_python(alternative); }, value);
  }
};

}  // namespace tavix::py
