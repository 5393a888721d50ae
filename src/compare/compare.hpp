#pragma once

#include <optional>
#include <string_view>

#include "package/package.hpp"

namespace tavix::compare {

/// A copy of `original` in which the differences of its body from that of `revised` are tracked changes:
/// accepting them all gives the revised text and formatting, and rejecting them all the original's. Throws
/// `Unsupported` for a difference that it cannot express. The packages may be the same; neither changes.
Package compare(const Package& original, const Package& revised, std::string_view author,
                std::optional<std::string_view> date);

}  // namespace tavix::compare
