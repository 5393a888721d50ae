#pragma once

#include <concepts>
#include <functional>
#include <tuple>

#include "module/bindings/call.hpp"
#include "package/package.hpp"
#include "xml/xml.hpp"

namespace tavix::py {
namespace detail {

template <auto operation, class Parameters = ParametersOf<operation>>
struct Locked;

template <auto operation, class... Parameters>
struct Locked<operation, std::tuple<Document, Parameters...>> {
  static auto call(const Xml& tree, Parameters... values) {
    if constexpr (std::invocable<decltype(operation), const Document&, Parameters...>) {
      return std::invoke(operation, *tree.read(), values...);
    } else {
      return tree.edit([&](Document& doc) { return std::invoke(operation, doc, values...); });
    }
  }
};

template <auto operation, class... Parameters>
struct Locked<operation, std::tuple<PackageData, Parameters...>> {
  static auto call(const Package& package, Parameters... values) {
    return package.lock([&](PackageData& data) { return std::invoke(operation, data, values...); });
  }
};

}  // namespace detail

/// An operation on shared state as one on its handle. For a `Document` it runs under the shared lock of the
/// `Xml` if it reads, and in a transaction if it edits; for a `PackageData`, under the lock of the `Package`.
/// Its result must own its data, since the lock is gone when Python gets it.
template <auto operation>
constexpr auto locked = &detail::Locked<operation>::call;

}  // namespace tavix::py
