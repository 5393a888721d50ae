#include "revisions/properties.hpp"

#include <ranges>

#include "platform/containers.hpp"
#include "text/word.hpp"

namespace tavix::revisions {

std::vector<NodeId> retained_properties(const Document& doc, NodeId properties) {
  if (text::name(doc, properties) != "pPr") return {};
  const auto is_retained = [&](NodeId child) { return is_one_of(text::name(doc, child), {"rPr", "sectPr"}); };
  return to_vector(doc.children(properties) | std::views::filter(is_retained));
}

void supersede(Document& doc, NodeId old, NodeId fresh) {
  doc.move_nodes(retained_properties(doc, old), fresh, doc.children(fresh).size());
  doc.remove(old);
}

void throw_nested_history() {
  throw Error::unsupported("Nested or conflicting property revision history is unsupported");
}

}  // namespace tavix::revisions
