#pragma once

#include <optional>
#include <string>

#include "text/story.hpp"

namespace tavix::fuzz {

/// The properties of each paragraph, and its characters and field codes with their formatting, however they
/// are divided into runs. None for a story with links or simple fields, which an edit may write in another
/// form, and for one with paragraphs or runs in odd places.
std::optional<std::string> appearance(const text::Story& story);

}  // namespace tavix::fuzz
