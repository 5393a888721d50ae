#pragma once

#include <string_view>

#include "schema/attribute.hpp"
#include "schema/gaps.hpp"

namespace tavix::schema {

/// Whether `value`, which must be a form of `type`, satisfies the validator's arguments: lengths, patterns,
/// ranges and name rules. They are tried in order up to the first that fails; one that cannot be evaluated is
/// satisfied and added to `gaps`.
bool meets_constraints(const Validator& validator, const ValueType& type, std::string_view value, Gaps& gaps);

}  // namespace tavix::schema
