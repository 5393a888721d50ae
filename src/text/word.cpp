#include "text/word.hpp"

#include <algorithm>
#include <ranges>

#include "platform/containers.hpp"
#include "platform/integers.hpp"

namespace tavix::text {
namespace {

/// Whether a child of a paragraph is an element that may show text.
bool is_content(const Document& doc, NodeId id) {
  return doc.find_element(id) != nullptr && !marker(name(doc, id)) && name(doc, id) != "proofErr";
}

}  // namespace

std::optional<std::int64_t> word_id(const Document& doc, NodeId id) {
  return parse_integer<std::int64_t>(doc.attribute(id, ns::w, "id").value_or(""));
}

std::int64_t required_id(const Document& doc, NodeId id, std::string_view subject) {
  const std::optional<std::int64_t> number = word_id(doc, id);
  if (!number) throw Error::invalid("Invalid {} ID", subject);
  return *number;
}

void remove_paragraph_ids(Document& doc, NodeId id) {
  doc.remove_attribute(id, ns::w14, "paraId");
  doc.remove_attribute(id, ns::w14, "textId");
}

std::optional<NodeId> child(const Document& doc, std::optional<NodeId> parent,
                            std::string_view local) noexcept {
  if (const xml::Node* node = parent ? doc.find(*parent) : nullptr) {
    for (const NodeId id : node->children()) {
      if (doc.is(id, ns::w, local)) return id;
    }
  }
  return std::nullopt;
}

std::optional<NodeId> unique_child(const Document& doc, NodeId parent, std::string_view local) {
  return find_only(
      doc.children(parent), [&](NodeId id) { return doc.is(id, ns::w, local); },
      [&] { return Error::invalid("Multiple {} elements", local); });
}

std::vector<NodeId> children_named(const Document& doc, NodeId parent, std::string_view local) {
  return to_vector(doc.children(parent) |
                   std::views::filter([&](NodeId id) { return doc.is(id, ns::w, local); }));
}

std::vector<NodeId> descendants_named(const Document& doc, NodeId start, std::string_view local) {
  std::vector<NodeId> found;
  for (const NodeId id : doc.descendants(start)) {
    if (doc.is(id, ns::w, local)) found.push_back(id);
  }
  return found;
}

std::optional<NodeId> enclosing(const Document& doc, NodeId id,
                                std::initializer_list<std::string_view> names) {
  for (const NodeId ancestor : doc.ancestors(id)) {
    if (is_one_of(name(doc, ancestor), names)) return ancestor;
  }
  return std::nullopt;
}

std::optional<NodeId> next_element(const Document& doc, NodeId id) {
  const auto [parent, index] = doc.position(id);
  if (!parent) return std::nullopt;
  for (const NodeId sibling : doc.children(*parent).subspan(index + 1)) {
    if (doc.find_element(sibling) != nullptr) return sibling;
  }
  return std::nullopt;
}

std::size_t position_under(const Document& doc, NodeId ancestor, NodeId id) {
  while (doc.parent(id) != ancestor) id = doc.parent(id).value();
  return doc.position(id).index;
}

xml::Element word_element(std::string_view local) {
  thread_local const xml::Binding w("w", ns::w);
  thread_local const xml::Bindings scope = xml::base_namespaces().with({&w, 1});
  // Elements that share their name, as parsed ones do, are much quicker to walk.
  thread_local StringMap<xml::Name> names;
  auto name = names.find(local);
  if (name == names.end()) name = names.emplace(local, xml::Name(w, local)).first;
  return {.name = name->second, .attributes = {}, .namespaces = scope};
}

Document word_document(std::string_view local) { return Document::from_element(word_element(local)); }

Document new_marker(std::string_view local, std::int64_t id) {
  Document made = word_document(local);
  made.set_attribute(made.root(), ns::w, "id", std::to_string(id), "w");
  return made;
}

Document shell(const Document& doc, std::optional<NodeId> template_, std::span<const NodeId> children) {
  Document result = Document::from_element(template_ ? doc.element(*template_) : word_element("r"));
  for (const NodeId id : children) result.import(doc, id, result.root());
  return result;
}

std::size_t content_start(const Document& doc, NodeId paragraph) {
  const std::optional<NodeId> properties = unique_child(doc, paragraph, "pPr");
  if (!properties) return 0;
  const std::span<const NodeId> children = doc.children(paragraph);
  const auto first =
      std::ranges::find_if(children, [&](NodeId id) { return id == properties || is_content(doc, id); });
  return *first == properties ? first - children.begin() + 1 : 0;
}

bool container(std::string_view local) noexcept {
  return is_one_of(local,
                   {"tc", "tr", "tbl", "body", "document", "hdr", "ftr", "footnote", "endnote", "comment"});
}

bool block_container(std::string_view local) noexcept {
  return is_one_of(local, {"body", "tc", "hdr", "ftr", "footnote", "endnote", "comment"});
}

bool range_marker(std::string_view local) noexcept {
  return is_one_of(local, {"bookmarkStart", "bookmarkEnd", "commentRangeStart", "commentRangeEnd"});
}

bool marker(std::string_view local) noexcept {
  return range_marker(local) || is_one_of(local, {"commentReference", "footnoteReference", "endnoteReference",
                                                  "footnoteRef", "endnoteRef", "annotationRef"});
}

void inside(const Document& doc, NodeId story, NodeId id) {
  if (id != story && !contains(doc.ancestors(id), story)) throw_not_inside();
}

void throw_not_inside() { throw Error::invalid("Target is outside this story"); }

}  // namespace tavix::text
