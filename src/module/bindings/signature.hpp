#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "module/bindings/object.hpp"

namespace tavix::py {

/// A string literal as a template argument.
template <std::size_t size>
struct Literal {
  consteval Literal(const char (&literal)[size]) { std::ranges::copy(literal, text.begin()); }
  constexpr std::string_view view() const noexcept { return {text.data(), size - 1}; }

  std::array<char, size> text{};
};

struct Parameter {
  std::string_view name;
  /// The default as Python source: None, True, False, an integer, a string in double quotes without escapes,
  /// or `...` for an `Omissible`. Empty for a required parameter.
  std::string_view fallback;
};

inline constexpr std::size_t max_parameters = 8;

/// A text signature such as `find($self, literal, start=0)`, taken apart at compile time. It is the one
/// source of a callable's name, keywords, defaults and docstring.
class Signature {
 public:
  consteval explicit Signature(std::string_view text) : text_(text) {
    std::string_view rest = text.substr(name().size() + 1, text.size() - name().size() - 2);
    while (!rest.empty()) {
      const std::string_view item = before(',', rest);
      rest.remove_prefix(std::min(item.size() + 2, rest.size()));
      if (item == "$self") continue;
      const std::string_view parameter = before('=', item);
      parameters_.at(count_++) = {parameter, item.substr(std::min(parameter.size() + 1, item.size()))};
    }
  }

  constexpr std::string_view name() const noexcept { return before('(', text_); }
  constexpr std::span<const Parameter> parameters() const noexcept { return {parameters_.data(), count_}; }

  /// In the form from which CPython takes `__text_signature__` and `__doc__`.
  std::string docstring(std::string_view doc) const;

 private:
  /// Avoids `string_view::find`, which GCC 12 cannot evaluate at compile time under UBSan.
  static constexpr std::string_view before(char stop, std::string_view text) noexcept {
    return {text.begin(), std::ranges::find(text, stop)};
  }

  std::string_view text_;
  std::array<Parameter, max_parameters> parameters_{};
  std::size_t count_ = 0;
};

template <Literal text>
inline constexpr Signature signature_of{text.view()};

/// The arguments of one call in the order of the parameters, defaults filled in.
/// Raises TypeError for a missing, repeated or unexpected one.
class Arguments {
 public:
  /// From the vectorcall convention.
  Arguments(const Signature& signature, PyObject* const* values, Py_ssize_t positional, PyObject* keywords);
  /// From a tuple and a dict, as constructors get them.
  Arguments(const Signature& signature, PyObject* positional, PyObject* keywords);

  /// Null for an `Omissible` that was left out.
  PyObject* operator[](std::size_t index) const noexcept { return values_[index].get(); }

 private:
  void take_positional(std::span<PyObject* const> values);
  void take_keyword(PyObject* keyword, PyObject* value);
  void fill_defaults();
  [[noreturn]] void refuse(std::string_view fault) const;

  const Signature& signature_;
  std::array<Object, max_parameters> values_;
};

}  // namespace tavix::py
