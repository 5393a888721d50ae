#pragma once

#include <string_view>

#include "xml/decode.hpp"
#include "xml/document.hpp"

namespace tavix::xml {

/// Reads what follows "<?xml" in a declaration. Throws `Invalid` unless it declares XML 1.0 in `encoding`.
Declaration read_declaration(std::string_view text, Encoding encoding);

}  // namespace tavix::xml
