#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xml/document.hpp"

namespace tavix::text {

/// Whether a field character or instruction text lies at or below `id`.
bool holds_field_code(const Document& doc, NodeId id);

/// The `w:instrText` and `w:delInstrText` of the complex fields that the field characters `begins` begin,
/// less those of the fields nested in them: field by field in the order of `begins`, each in document order.
/// Characters in tracked changes count like any other. A field may end in a later paragraph, and one that
/// never ends takes the code up to the end of its story: the nearest body, header, footer, note or comment.
/// What runs hold below their children, such as the paragraphs of a text box, is not part of it. Given in
/// document order, the fields of one story cost one walk from the first of them to the end of the last.
std::vector<NodeId> instructions(const Document& doc, std::span<const NodeId> begins);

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
