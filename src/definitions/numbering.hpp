#pragma once

#include <cstdint>
#include <vector>

#include "definitions/levels.hpp"
#include "package/package.hpp"
#include "xml/xml.hpp"

/// The lists of a package. Only `numbering_add` creates the numbering part. All here takes its own locks.
namespace tavix::definitions {

/// A handle to one `w:num`. It reads the markup afresh on every call, and throws `Stale` once that is gone.
struct NumberingInstance {
  std::int64_t id() const;

  /// The `w:abstractNum` that describes its levels.
  NodeId definition() const;

  /// Makes a paragraph in any part of its package an item of this list, at a level that the list defines.
  void apply(const Xml& tree, NodeId paragraph, std::int64_t level) const;

  /// Adds a copy of this instance in which `level` counts from `start`.
  NumberingInstance restart(std::int64_t start, std::int64_t level) const;

  Package package;
  Xml xml;  ///< The numbering part.
  NodeId node_id;
};

/// Adds a definition and its first instance, each under the smallest free id. Refused levels create no part.
NumberingInstance numbering_add(const Package& package, const std::vector<Level>& levels);

/// Throws `Missing` when no instance has that id, and `Invalid` when several have.
NumberingInstance numbering_get(const Package& package, std::int64_t ident);

/// Every instance, in document order.
std::vector<NumberingInstance> numbering_items(const Package& package);

}  // namespace tavix::definitions
