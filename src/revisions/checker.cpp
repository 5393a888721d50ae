#include "revisions/checker.hpp"

#include <algorithm>
#include <string_view>

#include "platform/containers.hpp"
#include "platform/unicode.hpp"
#include "revisions/properties.hpp"
#include "revisions/text_form.hpp"
#include "text/projection.hpp"
#include "text/revision_markup.hpp"
#include "text/word.hpp"

namespace tavix::revisions {
namespace {

/// The local name of the Word element that holds `id`; empty when there is none.
std::string_view parent_name(const Document& doc, NodeId id) {
  const std::optional<NodeId> parent = doc.parent(id);
  return parent ? text::name(doc, *parent) : std::string_view();
}

bool has_content(const Document& doc, NodeId id) {
  return std::ranges::any_of(doc.children(id), [&](NodeId child) {
    return doc.find_element(child) != nullptr || doc.node(child).is_visible_text();
  });
}

bool holds_only_text(const Document& doc, NodeId id) {
  return std::ranges::all_of(doc.children(id),
                             [&](NodeId child) { return doc.node(child).text() != nullptr; });
}

void check_run_child(const Document& doc, NodeId child, TextForm expected) {
  if (text::token(doc, child) == text::object_character) {
    throw Error::unsupported("Revision contains an unsupported run payload");
  }
  const std::string_view local = text::name(doc, child);
  if (text_form(local).value_or(expected) != expected) {
    throw Error::unsupported("Revision contains text with the wrong insertion/deletion form");
  }
  if (local == "rPr") {
    if (text::holds_revision(doc, child)) throw Error::unsupported("Run-property revisions are unsupported");
  } else if (!holds_only_text(doc, child)) {
    throw Error::unsupported("Revision text contains nested XML");
  }
}

void check_beside_runs(const Document& doc, NodeId child) {
  if (doc.find_element(child) != nullptr && !text::marker(text::name(doc, child))) {
    throw Error::unsupported("Revision contains nested revisions or unsupported non-run content");
  }
  if (doc.node(child).is_visible_text()) throw Error::unsupported("Revision contains non-run text");
}

NodeId snapshot_of(const Document& doc, NodeId change, std::string_view local) {
  const std::vector<NodeId> elements = to_vector(doc.element_children(change));
  if (elements.size() != 1 || text::name(doc, elements.front()) != local) {
    throw Error::unsupported("Property change requires exactly one previous-properties snapshot");
  }
  return elements.front();
}

}  // namespace

Checked Checker::check(NodeId id, std::optional<NodeId> successor) {
  if (text::is_property_change(doc_, id)) return property_change(id);
  if (text::boundary_paragraph(doc_, id)) return check_boundary(id, successor);
  runs(id);
  return Wrapper{id};
}

std::vector<NodeId> Checker::runs(NodeId wrapper) {
  const std::string_view local = text::name(doc_, wrapper);
  if (!is_one_of(local, {"ins", "del"}) || parent_name(doc_, wrapper) != "p") {
    throw Error::unsupported("Only inline insertion/deletion wrappers directly in paragraphs are supported");
  }
  text::context(doc_, *doc_.parent(wrapper), &proven_);

  const TextForm form = local == "ins" ? TextForm::inserted : TextForm::deleted;
  std::vector<NodeId> found;
  for (const NodeId child : doc_.children(wrapper)) {
    if (text::name(doc_, child) == "r") {
      for (const NodeId content : doc_.children(child)) check_run_child(doc_, content, form);
      found.push_back(child);
    } else {
      check_beside_runs(doc_, child);
    }
  }
  return found;
}

Boundary Checker::check_boundary(NodeId mark, std::optional<NodeId> successor) {
  const std::optional<NodeId> paragraph = text::boundary_paragraph(doc_, mark);
  if (!paragraph) throw Error::unsupported("Not a paragraph-boundary revision");
  text::check_paragraph(doc_, *paragraph, text::Keep::mark, &proven_);

  if (!successor) successor = text::next_element(doc_, *paragraph);
  if (!successor || text::name(doc_, *successor) != "p") {
    throw Error::unsupported("Final paragraph marks and paragraph/table boundaries are unsupported");
  }
  text::check_paragraph(doc_, *successor, text::Keep::mark_and_properties, &proven_);

  if (has_content(doc_, mark)) {
    throw Error::unsupported("Conflicting or nonempty paragraph-boundary markup is unsupported");
  }
  return {.id = mark, .paragraph = *paragraph, .successor = *successor};
}

NodeId Checker::property_owner(NodeId properties) const {
  const std::string_view holder = parent_name(doc_, properties);
  const bool of_paragraph = text::name(doc_, properties) == "pPr";
  if (of_paragraph ? holder != "p" : !is_one_of(holder, {"pPr", "r"})) {
    throw Error::unsupported("Unsupported property revision location");
  }
  const NodeId parent = *doc_.parent(properties);
  if (of_paragraph) return parent;
  if (parent_name(doc_, parent) != "p") {
    throw Error::unsupported("Expected properties of an ordinary run or paragraph");
  }
  return *doc_.parent(parent);
}

PropertyChange Checker::property_change(NodeId change) {
  const std::string_view local = parent_name(doc_, change);
  if (!is_one_of(local, {"rPr", "pPr"}) || !text::is_property_change(doc_, change) ||
      !text::name(doc_, change).starts_with(local)) {
    throw Error::unsupported("Expected a run or paragraph property change");
  }
  const NodeId properties = *doc_.parent(change);
  text::context(doc_, property_owner(properties), &proven_);
  text::unique_child(doc_, *doc_.parent(properties), local);

  const NodeId snapshot = snapshot_of(doc_, change, local);
  for (const NodeId id : doc_.descendants(properties)) {
    if (id != change && text::is_revision(doc_, id)) throw_nested_history();
  }
  if (!retained_properties(doc_, snapshot).empty()) {
    throw Error::unsupported("Paragraph history cannot replace paragraph-mark or section properties");
  }
  return {.id = change, .properties = properties, .snapshot = snapshot};
}

}  // namespace tavix::revisions
