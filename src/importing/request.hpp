#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "package/package_data.hpp"
#include "xml/xml.hpp"

/// What a caller asks to have imported, and where to.
namespace tavix::importing {

/// A paragraph or table of the source.
struct Block {
  Xml xml;
  NodeId id;
};

/// The name of a tree's part, which lasts as long as the package. Throws `Stale` for a dead tree.
std::string_view part_of(const PackageData& data, const Xml& tree);

/// The `part_of` each block. Throws unless the blocks are paragraphs and tables of that package, in ordinary
/// containers, and none repeats or holds another. Takes one read lock at a time.
std::vector<std::string_view> check_selection(const PackageData& source, std::span<const Block> blocks);

/// Where blocks are to go.
struct Placement {
  /// The child position: `index`, else before the section properties, else the end. Throws unless `parent` is
  /// a container that can take the blocks there.
  std::size_t position_in(const Document& doc) const;

  NodeId parent;
  std::optional<std::size_t> index;
  bool ends_in_paragraph;  ///< Whether the last of the blocks is one.
};

}  // namespace tavix::importing
