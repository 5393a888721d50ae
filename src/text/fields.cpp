#include "text/fields.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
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

/// The element whose text holds `id`: the nearest story around it, else the top of the tree.
NodeId story_around(const Document& doc, NodeId id) {
  NodeId top = id;
  for (const NodeId above : doc.ancestors(id)) {
    top = above;
    if (is_one_of(name(doc, above), {"body", "hdr", "ftr", "footnote", "endnote", "comment"})) break;
  }
  return top;
}

/// Calls `visit` with each child of the runs at or below `id`, in document order, until it returns false, and
/// says whether it never did.
template <class Visit>
bool visit_run_children(const Document& doc, NodeId id, const Visit& visit) {
  if (name(doc, id) == "r") return std::ranges::all_of(doc.children(id), visit);
  return std::ranges::all_of(doc.element_children(id),
                             [&](NodeId child) { return visit_run_children(doc, child, visit); });
}

/// `visit_run_children` for everything after the run child `id` in its story.
template <class Visit>
void visit_following(const Document& doc, NodeId id, const Visit& visit) {
  const NodeId story = story_around(doc, id);
  for (NodeId at = id; at != story;) {
    const auto [parent, index] = doc.position(at);
    const bool in_run = name(doc, *parent) == "r";
    for (const NodeId next : doc.children(*parent).subspan(index + 1)) {
      if (!(in_run ? visit(next) : visit_run_children(doc, next, visit))) return;
    }
    at = *parent;
  }
}

}  // namespace

std::vector<NodeId> instructions(const Document& doc, NodeId begin) {
  std::vector<NodeId> found;
  std::size_t depth = 0;
  visit_following(doc, begin, [&](NodeId id) {
    const std::string_view local = name(doc, id);
    if (local == "fldChar") {
      const std::optional<std::string_view> type = word_attribute(doc, id, "fldCharType");
      if (type == "begin") {
        ++depth;
      } else if (type == "end") {
        if (depth == 0) return false;
        --depth;
      }
    } else if (depth == 0 && is_one_of(local, {"instrText", "delInstrText"})) {
      found.push_back(id);
    }
    return true;
  });
  return found;
}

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
