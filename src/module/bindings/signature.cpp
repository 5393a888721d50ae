#include "module/bindings/signature.hpp"

#include <cstdint>

#include "module/bindings/boundary.hpp"
#include "module/bindings/convert.hpp"
#include "platform/integers.hpp"

namespace tavix::py {
namespace {

Object evaluate(std::string_view fallback) {
  if (fallback == "...") return {};
  if (fallback == "None") return Object::borrow(Py_None);
  if (fallback == "True" || fallback == "False") return to_python(fallback == "True");
  if (const auto number = parse_integer<std::int64_t>(fallback)) return to_python(*number);
  expect(fallback.starts_with('"'), "A default is a simple literal");
  return to_python(fallback.substr(1, fallback.size() - 2));
}

}  // namespace

std::string Signature::docstring(std::string_view doc) const {
  return fmt::format("{}\n--\n\n{}", text_, doc);
}

Arguments::Arguments(const Signature& signature, PyObject* const* values, Py_ssize_t positional,
                     PyObject* keywords)
    : signature_(signature) {
  take_positional({values, static_cast<std::size_t>(positional)});
  for (Py_ssize_t i = 0; keywords != nullptr && i < PyTuple_GET_SIZE(keywords); ++i) {
    take_keyword(PyTuple_GET_ITEM(keywords, i), values[positional + i]);
  }
  fill_defaults();
}

Arguments::Arguments(const Signature& signature, PyObject* positional, PyObject* keywords)
    : signature_(signature) {
  take_positional(
      {PySequence_Fast_ITEMS(positional), static_cast<std::size_t>(PyTuple_GET_SIZE(positional))});
  PyObject* keyword = nullptr;
  PyObject* value = nullptr;
  for (Py_ssize_t cursor = 0; keywords != nullptr && PyDict_Next(keywords, &cursor, &keyword, &value) != 0;) {
    take_keyword(keyword, value);
  }
  fill_defaults();
}

void Arguments::take_positional(std::span<PyObject* const> values) {
  const std::size_t most = signature_.parameters().size();
  if (values.size() > most) refuse(fmt::format("takes at most {} arguments ({} given)", most, values.size()));
  std::ranges::transform(values, values_.begin(), Object::borrow);
}

void Arguments::take_keyword(PyObject* keyword, PyObject* value) {
  const std::string_view name = Convert<std::string_view>::from({keyword, "keyword"});
  const std::span<const Parameter> parameters = signature_.parameters();
  const auto parameter = std::ranges::find(parameters, name, &Parameter::name);
  if (parameter == parameters.end()) refuse(fmt::format("got an unexpected keyword argument '{}'", name));
  Object& slot = values_[parameter - parameters.begin()];
  if (slot.get() != nullptr) refuse(fmt::format("got multiple values for argument '{}'", name));
  slot = Object::borrow(value);
}

void Arguments::fill_defaults() {
  const std::span<const Parameter> parameters = signature_.parameters();
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (values_[i].get() != nullptr) continue;
    if (parameters[i].fallback.empty()) {
      refuse(fmt::format("missing required argument '{}'", parameters[i].name));
    }
    values_[i] = evaluate(parameters[i].fallback);
  }
}

void Arguments::refuse(std::string_view fault) const {
  raise(PyExc_TypeError, fmt::format("{}() {}", signature_.name(), fault));
}

}  // namespace tavix::py
