#include "revisions/inspection.hpp"

#include <ranges>

#include "platform/containers.hpp"
#include "revisions/checker.hpp"
#include "text/revision_markup.hpp"
#include "text/word.hpp"

namespace tavix::revisions {
namespace {

void collect(const Document& doc, NodeId id, std::optional<NodeId> successor, std::vector<Listed>& found) {
  if (text::is_revision(doc, id)) {
    found.push_back({id, successor});
    return;
  }
  auto elements = doc.element_children(id);
  for (auto next = elements.begin(); next != elements.end();) {
    const NodeId child = *next++;
    const std::optional<NodeId> following = next == elements.end() ? std::nullopt : std::optional(*next);
    collect(doc, child, text::name(doc, child) == "p" ? following : successor, found);
  }
}

}  // namespace

std::vector<Listed> collect_with_successors(const Document& doc, NodeId root) {
  std::vector<Listed> found;
  collect(doc, root, std::nullopt, found);
  return found;
}

std::vector<NodeId> ids(const text::Story& story) {
  const std::vector<Listed> found = collect_with_successors(*story.xml.read(), story.element);
  return to_vector(found | std::views::transform(&Listed::id));
}

std::pair<std::string, bool> info(const Xml& xml, NodeId id) {
  const xml::XmlRead doc = xml.read();
  doc->check_live(id);
  if (text::is_property_change(*doc, id)) return {"", false};
  if (text::boundary_paragraph(*doc, id)) return {"\n", true};

  std::string content;
  for (const NodeId run : Checker(*doc).runs(id)) {
    for (const NodeId child : doc->children(run)) content += text::token(*doc, child);
  }
  return {std::move(content), false};
}

std::pair<NodeId, NodeId> properties(const Xml& xml, NodeId change) {
  const xml::XmlRead doc = xml.read();
  const PropertyChange checked = Checker(*doc).property_change(change);
  return {checked.properties, checked.snapshot};
}

}  // namespace tavix::revisions
