#pragma once

#include <cstddef>
#include <string_view>

#include "xml/document.hpp"

/// How many elements of a tree carry a value, as the value of any of their attributes, kept with the tree
/// between calls: the uses of a relationship, whose id may stand in an attribute of any name. The first call
/// on a tree walks it; the next keeps the counts, and after an edit reads again only the elements it touched.
namespace tavix::links {

/// The number of elements of `doc` with at least one attribute whose value is exactly `value`. Exactly what
/// reading every element gives.
std::size_t elements_with_value(const Document& doc, std::string_view value);

}  // namespace tavix::links
