#pragma once

#include <string>
#include <string_view>

namespace tavix::xml {

/// Appends the character that `&name;` stands for, if it is a character reference or a predefined entity, and
/// returns whether it is. Throws `Invalid` for a malformed character reference. The caller checks that XML
/// allows the character.
bool append_reference(std::string& out, std::string_view name);

}  // namespace tavix::xml
