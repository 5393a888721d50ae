#pragma once

#include <string>
#include <string_view>

namespace tavix::links {

/// A name that Word accepts, made from any text: a letter, then letters, digits and underscores, 40 code
/// points at most. Two texts may give the same name.
std::string bookmark_name(std::string_view text);

/// Throws `Invalid` unless `value`, a bookmark name or a hyperlink anchor, is a text without white space.
void name_value(std::string_view value);

/// Whether `name` can stand unquoted in a field instruction.
bool is_identifier(std::string_view name);

}  // namespace tavix::links
