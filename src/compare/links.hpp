#pragma once

#include <string>

#include "package/package_data.hpp"
#include "platform/containers.hpp"
#include "xml/document.hpp"

namespace tavix::compare {

/// The targets of hyperlinks as written, by relationship id.
using Links = StringMap<std::string>;

inline bool is_hyperlink(const Relationship& relationship) noexcept {
  return relationship.type.ends_with("/hyperlink");
}

/// Those of the main part.
Links hyperlinks(const PackageData& package);

/// Turns every `w:hyperlink` in a paragraph into a HYPERLINK field. Unlike the element, a field can be
/// tracked, and it carries its target with it. Refuses a link with no target, or with a frame or location.
void expand_links(Document& doc, NodeId paragraph, const Links& links);

}  // namespace tavix::compare
