#include "text/checks.hpp"

#include <algorithm>

#include "platform/containers.hpp"
#include "text/revision_markup.hpp"
#include "text/word.hpp"

namespace tavix::text {
namespace {

/// The name of the child that holds an element's properties. Empty when no edit depends on them.
std::string_view properties_name(std::string_view local) noexcept {
  if (local == "p") return "pPr";
  if (local == "tc") return "tcPr";
  if (local == "tr") return "trPr";
  if (local == "tbl") return "tblPr";
  return {};
}

/// Whether `id` is a revision element other than those that `keep` allows in a paragraph's properties.
bool is_unkept_revision(const Document& doc, NodeId id, Keep keep) {
  if (!is_revision(doc, id)) return false;
  if (boundary_paragraph(doc, id)) return keep == Keep::nothing;
  return keep != Keep::mark_and_properties || !is_property_change(doc, id);
}

void check_level(const Document& doc, NodeId id) {
  const std::string_view local = name(doc, id);
  if (local != "p" && !container(local) && !is_one_of(local, {"footnotes", "endnotes", "comments"})) {
    throw Error::unsupported(
        "Editing inside fields, content controls or other opaque containers is unsupported");
  }
  const std::string_view properties = properties_name(local);
  if (properties.empty()) return;

  const Keep keep = local == "p" ? Keep::mark_and_properties : Keep::nothing;
  for (const NodeId child : doc.children(id)) {
    if (!doc.is(child, ns::w, properties)) continue;
    for (const NodeId below : doc.descendants(child)) {
      if (is_unkept_revision(doc, below, keep)) {
        throw Error::unsupported("Paragraph or table revision context is unsupported");
      }
    }
  }
}

void check_properties(const Document& doc, NodeId properties, Keep keep) {
  unique_child(doc, properties, "rPr");
  for (const NodeId id : doc.descendants(properties)) {
    if (name(doc, id) == "sectPr") {
      throw Error::unsupported("Editing section-break paragraphs is unsupported");
    }
    if (is_unkept_revision(doc, id, keep)) {
      throw Error::unsupported("Paragraph edits cannot discard existing property/boundary revisions");
    }
  }
}

}  // namespace

void context(const Document& doc, NodeId id, ProvenContexts* proven) {
  if (proven != nullptr && proven->contains(id)) return;
  check_level(doc, id);
  if (const std::optional<NodeId> parent = doc.parent(id)) context(doc, *parent, proven);
  if (proven != nullptr) proven->insert(id);
}

bool unsafe_content(const Document& doc, NodeId id) noexcept {
  const std::string_view local = name(doc, id);
  if (doc.find_element(id) == nullptr || is_one_of(local, {"ins", "del", "pPr", "rPr"})) return false;
  return is_one_of(local, {"sdt", "moveFrom", "moveTo", "delText", "txbxContent"}) ||
         std::ranges::any_of(doc.children(id), [&](NodeId child) { return unsafe_content(doc, child); });
}

void check_paragraph(const Document& doc, NodeId paragraph, Keep keep, ProvenContexts* proven) {
  const std::optional<NodeId> parent = name(doc, paragraph) == "p" ? doc.parent(paragraph) : std::nullopt;
  if (!parent) throw Error::invalid("Expected a paragraph in a Word container");
  if (!block_container(name(doc, *parent))) {
    throw Error::unsupported("Paragraph edits require one ordinary immediate container");
  }
  context(doc, paragraph, proven);
  if (const auto properties = unique_child(doc, paragraph, "pPr")) check_properties(doc, *properties, keep);
  if (marks(doc, paragraph).size() > 1) {
    throw Error::unsupported("Conflicting paragraph-boundary revisions are unsupported");
  }
}

bool adjacent(const Document& doc, NodeId first, NodeId second) {
  const std::optional<NodeId> parent = doc.parent(first);
  return parent && doc.parent(second) == parent && next_element(doc, first) == second;
}

}  // namespace tavix::text
