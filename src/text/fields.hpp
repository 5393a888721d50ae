#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "xml/document.hpp"

namespace tavix::text {

/// Whether a field character or instruction text lies at or below `id`.
bool holds_field_code(const Document& doc, NodeId id);

/// A Word attribute for the begin character of a field.
struct BeginAttribute {
  std::string_view local;
  std::string value;
};

/// Writes a complex field at a child position of `parent` and moves the nodes `result` into it. They must not
/// be children of `parent` themselves. `instruction` and `result` may be views of `doc`.
void complex_field(Document& doc, NodeId parent, std::size_t index, std::string_view instruction,
                   std::span<const BeginAttribute> begin_attributes, std::span<const NodeId> result);

/// Turns a `w:fldSimple` into the complex field that means the same. Refuses one that holds a part of another
/// field, whose characters would pair with the new ones.
void expand_field(Document& doc, NodeId field);

}  // namespace tavix::text
