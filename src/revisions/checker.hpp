#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "text/checks.hpp"
#include "xml/document.hpp"

namespace tavix::revisions {

/// A `w:ins` or `w:del` around runs of a paragraph.
struct Wrapper {
  NodeId id;
};

/// A `w:ins` or `w:del` that tracks the boundary between two paragraphs.
struct Boundary {
  NodeId id;
  NodeId paragraph;
  NodeId successor;
};

/// A `w:rPrChange` or `w:pPrChange`.
struct PropertyChange {
  NodeId id;
  NodeId properties;  ///< The current ones, which hold the change.
  NodeId snapshot;    ///< The earlier ones, which the change holds.
};

/// A revision that can be accepted or rejected without loss.
using Checked = std::variant<Wrapper, Boundary, PropertyChange>;

/// Proves revisions supported and well formed, or throws `Unsupported`. It remembers the containers that it
/// has approved, so the tree must not change while it is in use.
class Checker {
 public:
  explicit Checker(const Document& doc) : doc_(doc) {}

  /// `successor` spares the search for the element that follows the paragraph of a tracked mark.
  Checked check(NodeId id, std::optional<NodeId> successor = std::nullopt);

  /// Checks an inline insertion or deletion, and returns its runs.
  std::vector<NodeId> runs(NodeId wrapper);

  Boundary check_boundary(NodeId mark, std::optional<NodeId> successor);

  /// Throws `Stale` for a dead node.
  PropertyChange property_change(NodeId change);

 private:
  /// The paragraph to which the properties of a run, of a mark or of the paragraph itself belong.
  NodeId property_owner(NodeId properties) const;

  const Document& doc_;
  text::ProvenContexts proven_;
};

}  // namespace tavix::revisions
