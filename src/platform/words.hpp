#pragma once

#include <string_view>
#include <vector>

namespace tavix::unicode {

/// Cuts well-formed UTF-8 at every default word boundary of Unicode Standard Annex #29. Nothing is dropped:
/// white space, line breaks and punctuation are pieces too.
std::vector<std::string_view> split_words(std::string_view text);

}  // namespace tavix::unicode
