#pragma once

#include <optional>
#include <string_view>

#include "xml/document.hpp"

/// How a `w:hyperlink` states its target.
namespace tavix::links {

/// Throws `Invalid` for an empty target.
void check_target(std::string_view target);

/// The bookmark that a target names; none for an external target. Throws `Invalid` for a malformed name.
std::optional<std::string_view> anchor_of(std::string_view target);

/// Throws what `set_relationship_id` would for any id: the prefix `r` may mean something else at `link`.
void check_relationship_prefix(const Document& doc, NodeId link);

/// Each of these takes the place of the other. A value that is refused leaves the link as it was.
void set_anchor(Document& doc, NodeId link, std::string_view anchor);
void set_relationship_id(Document& doc, NodeId link, std::string_view id);

}  // namespace tavix::links
