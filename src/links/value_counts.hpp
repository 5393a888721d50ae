#pragma once

#include <cstddef>
#include <string_view>

#include "xml/document.hpp"

/// How many elements of a tree carry a value, as the value of any of their attributes, kept with the tree
/// between calls: the uses of a relationship, whose id may stand in an attribute of any name. After an edit
/// only the elements that it touched are read again.
namespace tavix::links {

/// The number of elements of `doc` with at least one attribute whose value is exactly `value`. Exactly what
/// reading every element gives, under a lock of the index's own.
std::size_t elements_with_value(const Document& doc, std::string_view value);

}  // namespace tavix::links
