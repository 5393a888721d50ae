#include "revisions/properties.hpp"

#include <ranges>

#include "platform/containers.hpp"
#include "text/word.hpp"

namespace tavix::revisions {

bool is_property_change(const Document& doc, NodeId id) noexcept {
  return is_one_of(text::name(doc, id), {"rPrChange", "pPrChange"});
}

std::vector<NodeId> retained_properties(const Document& doc, NodeId properties) {
  if (text::name(doc, properties) != "pPr") return {};
  const auto is_retained = [&](NodeId child) { return is_one_of(text::name(doc, child), {"rPr", "sectPr"}); };
  return to_vector(doc.children(properties) | std::views::filter(is_retained));
}

void throw_nested_history() {
  throw Error::unsupported("Nested or conflicting property revision history is unsupported");
}

}  // namespace tavix::revisions
