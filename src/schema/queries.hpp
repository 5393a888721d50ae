#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/xml.hpp"

/// Questions about the element types of a shared tree, by type id. Each holds the tree's lock once, and
/// throws `Stale` for a node that is gone. Where a type id selects elements, none selects them all.
namespace tavix::schema {

using TypeId = std::optional<std::string_view>;

/// Throws `Invalid` for a node that is no element.
TypeId element_type(const Xml& xml, NodeId id);

/// Throws `Stale` unless the element still has that type id, or still has none.
void check_element_type(const Xml& xml, NodeId id, TypeId expected);

/// Throws `Invalid` if there are several.
std::optional<NodeId> child_of_type(const Xml& xml, NodeId parent, TypeId type_id);

std::size_t count_elements(const Xml& xml, TypeId type_id);

/// Those below `root`, or else those of the whole tree, in document order.
std::vector<NodeId> elements_of_type(const Xml& xml, TypeId type_id, std::optional<NodeId> root);

/// The checked value of a property of an element still of that type. Truth values read "true" or "false".
std::optional<std::string> typed_attribute(const Xml& xml, NodeId id, std::string_view type_id,
                                           std::string_view property);

/// Writes `value` as it is, once it has passed every constraint of the property.
void set_typed_attribute(const Xml& xml, NodeId id, std::string_view type_id, std::string_view property,
                         std::string_view value);

/// `reorder` in a transaction of its own.
void reorder_children(const Xml& xml, NodeId parent, bool deep, bool strict);

}  // namespace tavix::schema
