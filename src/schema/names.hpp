#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>

#include "xml/name.hpp"

namespace tavix::schema {

/// An element's or attribute's name, whatever its prefix. It owns no text.
struct Name {
  std::string_view uri;
  std::string_view local;

  friend bool operator==(const Name& a, const Name& b) {
    return a.local == b.local && ns::same(a.uri, b.uri);
  }
};

inline Name expanded(const xml::Name& name) { return {name.namespace_(), name.local()}; }

/// Namespace names are long and seldom what tells two names of one table apart.
struct NameHash {
  std::size_t operator()(const Name& name) const { return std::hash<std::string_view>{}(name.local); }
};

template <class Value>
using NameMap = std::unordered_map<Name, Value, NameHash>;

/// The model's table from prefix to namespace name. The empty prefix stands for no namespace.
const std::map<std::string_view, std::string_view>& namespace_table();

/// The namespace name of a prefix of the model; empty if the table lacks it.
std::string_view namespace_of(std::string_view prefix);

/// The model's prefix for a namespace name; empty if the table lacks it.
std::string_view prefix_of(std::string_view uri);

/// What stands before the first colon of `qname`; empty if it has none.
std::string_view prefix_part(std::string_view qname);

/// Resolves a qualified name as the model writes it: "w:val", or ":id" for no namespace. The local name is a
/// view into `qname`.
Name expand(std::string_view qname);

}  // namespace tavix::schema
