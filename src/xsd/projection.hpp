#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "schema/compatibility.hpp"
#include "schema/gaps.hpp"
#include "xml/document.hpp"
#include "xsd/sources.hpp"
#include "xsd/view.hpp"

namespace tavix::xsd {

/// A subtree as the XSD files can judge it. Markup Compatibility is resolved, and the extensions that the
/// standard schemas know nothing of are left out, each with a gap.
class Projection {
 public:
  Projection(schema::Compatibility& compatibility, NodeId root, schema::Gaps& gaps);

  const View& view() const noexcept { return view_; }

  /// The original of the element that has this number in the view's document order.
  NodeId original(std::size_t number) const { return originals_.at(number); }

  /// The extension elements that were left out, to be validated by themselves.
  std::span<const NodeId> detached() const noexcept { return detached_; }

  /// Whether an element of the source lost one of those.
  bool is_pruned(NodeId id) const { return pruned_.contains(id); }

 private:
  void append(NodeId id, const xml::Bindings& outer);
  void append_or_detach(NodeId child, NodeId host, const xml::Bindings& outer);
  void open(NodeId id, const xml::Element& element, const xml::Bindings& outer);
  bool is_extension_attribute(NodeId id, const xml::Name& name);
  bool is_extension_element(const xml::Name& name, const xml::Name& host) const;

  schema::Compatibility& compatibility_;
  const Document& source_;
  const Sources& sources_ = sources();
  schema::Gaps& gaps_;

  View view_;
  std::vector<NodeId> originals_;
  std::vector<NodeId> detached_;
  std::unordered_set<NodeId> pruned_;
  std::vector<NodeId> pending_;                    ///< The effective children being copied, level upon level.
  std::vector<const xml::Attribute*> attributes_;  ///< Those of the element being opened that stay.
};

}  // namespace tavix::xsd
