#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "schema/attribute.hpp"
#include "schema/gaps.hpp"

/// The lexical forms of value types. What cannot be decided counts as valid and is added to `gaps`.
namespace tavix::schema {

/// Whether `value` is a form of `type`.
bool lexical(const ValueType& type, std::string_view value, Gaps& gaps);

/// Whether `value` is one or more forms of `item`, with white space between them.
bool lexical_list(const ValueType& item, std::string_view value, Gaps& gaps);

/// The truth value of a "BooleanValue" or an "OnOffValue". None for any other type or text.
std::optional<bool> boolean(const ValueType& type, std::string_view value);

/// The number that a "DoubleValue" or a "SingleValue" denotes, at the precision of its type. A magnitude
/// beyond the type's range is an infinity. None for any other type or text.
std::optional<double> float_(const ValueType& type, std::string_view value);

/// The number of bytes that a Base64 text stands for; none if it is not one.
std::optional<std::size_t> base64_size(std::string_view value);

}  // namespace tavix::schema
