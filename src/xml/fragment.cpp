#include "xml/fragment.hpp"

#include <string>

#include "xml/characters.hpp"
#include "xml/parser.hpp"

namespace tavix::xml {
namespace {

/// Parses a fragment as the content of a wrapper element that declares all that is in scope under `parent`.
Document parse_wrapped(const Document& doc, std::optional<NodeId> parent, std::string_view fragment) {
  const Decoded decoded = decode(fragment);
  std::string text = "<fragment";
  for (const Binding& binding : parent ? doc.element(*parent).namespaces : base_namespaces()) {
    append_declaration(text, binding);
  }
  text.append(">").append(decoded.text()).append("</fragment>");
  return parse_encoded(text, Encoding::utf8, max_depth + 1);
}

void check_top_level(const Document& doc, NodeId replaced, const Document& wrapper) {
  const std::size_t kept = replaced == doc.root() ? 0 : 1;
  check_one_document_element(kept + std::ranges::distance(wrapper.element_children(wrapper.root())));
  check_top_level_text(wrapper.text(wrapper.root()));
}

}  // namespace

std::vector<NodeId> insert_fragment(Document& doc, NodeId parent, std::size_t index, ByteView fragment) {
  doc.check_insertion(parent, index);
  const Document wrapper = parse_wrapped(doc, parent, fragment);
  return doc.import_all_at(wrapper, wrapper.children(wrapper.root()), parent, index);
}

std::vector<NodeId> replace_with_fragment(Document& doc, NodeId id, ByteView fragment) {
  const std::optional<NodeId> parent = doc.parent(id);
  const Document wrapper = parse_wrapped(doc, parent, fragment);
  const std::span<const NodeId> nodes = wrapper.children(wrapper.root());
  if (!parent) {
    // The namespace context is reckoned last, by the replacement, which knows what the replaced node frees.
    doc.check_placement(wrapper, nodes, parent, 0);
    check_top_level(doc, id, wrapper);
  }
  return doc.replace_node(id, wrapper, nodes);
}

}  // namespace tavix::xml
