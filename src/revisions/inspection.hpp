#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/story.hpp"

/// Lists and describes tracked changes. A revision goes by the id of its element.
namespace tavix::revisions {

struct Listed {
  NodeId id;
  /// The element that follows the innermost paragraph around the revision, if both are in what was listed.
  std::optional<NodeId> successor;
};

/// The revision elements at or below `root` in document order, supported or not, less those inside another.
std::vector<Listed> collect_with_successors(const Document& doc, NodeId root);

/// The same for a story, whatever its view.
std::vector<NodeId> ids(const text::Story& story);

/// The text that a revision inserts or deletes, and whether it tracks a paragraph mark. Checks an inline
/// revision only.
std::pair<std::string, bool> info(const Xml& xml, NodeId id);

/// The current and the earlier properties of a property change, which it checks.
std::pair<NodeId, NodeId> properties(const Xml& xml, NodeId change);

}  // namespace tavix::revisions
