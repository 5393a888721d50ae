#pragma once

#include <string_view>
#include <vector>

#include "platform/sequence_diff.hpp"

namespace tavix::compare {

/// The changes that turn one text into another, word by word, with offsets in code points.
std::vector<Hunk> opcodes(std::string_view old, std::string_view new_);

}  // namespace tavix::compare
