#pragma once

#include <string_view>

#include "schema/gaps.hpp"

namespace tavix::schema {

/// Whether all of `value` matches a regular expression of the model. True, with a gap, for an expression that
/// does not compile. Each is compiled once in a process, and any thread may ask at any time.
bool pattern(std::string_view expression, std::string_view value, Gaps& gaps);

}  // namespace tavix::schema
