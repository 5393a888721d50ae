#pragma once

#include <string>
#include <utility>
#include <vector>

#include "package/package.hpp"
#include "xml/node_id.hpp"

namespace tavix::package_schema {

/// The element that holds one story.
struct StoryNode {
  std::string uri;  ///< The canonical name of its part.
  NodeId id;
};

/// Every story of a package: the document element of the main part and of each header and footer, and each
/// footnote, endnote and comment. Parts come breadth first from the package root, each with all its stories
/// side by side in document order, and are left loaded.
///
/// Throws `Invalid` when the list would be incomplete, because a relationship to a story part
/// leads nowhere. Takes the read lock of each story part in turn, so hold no lock on any.
std::vector<StoryNode> story_nodes(PackageData& data);

/// The canonical names of the parts that `story_nodes` lists, each once.
std::vector<std::string> story_parts(PackageData& data);

/// `story_nodes` for a package that is not locked yet.
std::vector<std::pair<Part, NodeId>> package_stories(const Package& package);

}  // namespace tavix::package_schema
