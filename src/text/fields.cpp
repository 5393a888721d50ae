#include "text/fields.hpp"

#include <algorithm>
#include <vector>

#include "platform/containers.hpp"
#include "text/projection.hpp"
#include "text/runs.hpp"
#include "text/word.hpp"

namespace tavix::text {
namespace {

void add_field_character(Document& doc, std::string_view type,
                         std::span<const BeginAttribute> attributes = {}) {
  const NodeId character = doc.add(doc.add(doc.root(), word_element("r")), word_element("fldChar"));
  doc.set_attribute(character, ns::w, "fldCharType", type, "w");
  for (const auto& [local, value] : attributes) doc.set_attribute(character, ns::w, local, value, "w");
}

/// A paragraph that holds the runs of a field with no result.
Document field_code(std::string_view instruction, std::span<const BeginAttribute> begin_attributes) {
  Document code = word_document("p");
  add_field_character(code, "begin", begin_attributes);
  add_text_element(code, code.add(code.root(), word_element("r")), "instrText", instruction);
  add_field_character(code, "separate");
  add_field_character(code, "end");
  return code;
}

}  // namespace

bool holds_field_code(const Document& doc, NodeId id) {
  return std::ranges::any_of(doc.descendants(id), [&](NodeId each) {
    return is_one_of(name(doc, each), {"fldChar", "instrText", "delInstrText"});
  });
}

void complex_field(Document& doc, NodeId parent, std::size_t index, std::string_view instruction,
                   std::span<const BeginAttribute> begin_attributes, std::span<const NodeId> result) {
  const std::vector<NodeId> moved = to_vector(result);
  const Document code = field_code(instruction, begin_attributes);
  const std::size_t runs = doc.import_all_at(code, code.children(code.root()), parent, index).size();
  doc.move_nodes(moved, parent, index + runs - 1);
}

void expand_field(Document& doc, NodeId field) {
  const auto [parent, index] = doc.position(field);
  if (!parent) throw Error::invalid("Field has no container");
  const xml::Element* element = doc.find_element(field);
  if (element == nullptr) throw Error::invalid("Expected a field element");
  const std::optional<std::string_view> instruction = element->attribute(ns::w, "instr");
  if (!instruction) throw Error::invalid("Simple field has no instruction");
  if (paragraph(doc, field).has_partial_field()) throw Error::unsupported("Range crosses a field boundary");

  std::vector<BeginAttribute> attributes;
  for (const std::string_view local : {"dirty", "fldLock"}) {
    if (const auto value = element->attribute(ns::w, local)) {
      attributes.push_back({local, std::string(*value)});
    }
  }
  complex_field(doc, *parent, index, *instruction, attributes, doc.children(field));
  doc.remove(field);
}

}  // namespace tavix::text
