#pragma once

#include <functional>
#include <set>
#include <string>

namespace tavix::schema {

/// Coverage gaps: the names of checks that could not be decided, each once and in ascending byte order.
using Gaps = std::set<std::string, std::less<>>;

}  // namespace tavix::schema
