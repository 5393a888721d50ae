#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "schema/attribute.hpp"
#include "schema/gaps.hpp"
#include "schema/version.hpp"

namespace tavix::schema {

/// What a value breaks, as short codes that may repeat. Empty for a good value.
using FailureCodes = std::vector<std::string>;

/// Checks `value` against its type and the validators that apply at `target`. The codes come in this order:
/// "lexical", then "facet:" and the name of each validator that rejects, then "union" for each union of
/// validators none of which accepts. What cannot be decided passes and is added to `gaps`.
FailureCodes check_value(const ValueType& type, std::span<const Validator> validators, std::string_view value,
                         Version target, Gaps& gaps);

/// Checks one occurrence of a declared attribute. An absent one can only be "required". A present one that is
/// newer than `target` has "version" before the codes of its value.
FailureCodes check_attr(const Attribute& attribute, std::optional<std::string_view> value, Version target,
                        Gaps& gaps);

}  // namespace tavix::schema
