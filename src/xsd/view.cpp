#include "xsd/view.hpp"

#include <climits>
#include <new>
#include <variant>

#include "platform/containers.hpp"
#include "xml/limits.hpp"

namespace tavix::xsd {
namespace {

static_assert(xml::max_bytes < INT_MAX, "libxml2 can take any text of a tree");

template <class T>
T* made(T* object) {
  if (object == nullptr) throw std::bad_alloc();
  return object;
}

const xmlChar* bytes(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

}  // namespace

View::View() : doc_(made(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")))) {
  // Names and values come from the document's dictionary, as they do from the parser's, and go with it.
  doc_->dict = made(xmlDictCreate());
}

void View::open(const xml::Element& element, std::span<const xml::Attribute* const> attributes,
                const xml::Bindings& outer) {
  add_pending_text();
  xmlNode* const node = made(xmlNewDocNodeEatName(
      doc_.get(), nullptr, const_cast<xmlChar*>(interned(element.name.local())), nullptr));
  append(node);
  open_ = node;
  if (element.namespaces.identity() != outer.identity()) declare(element.namespaces, outer);
  node->ns = namespace_of(element.name);
  for (const xml::Attribute* attribute : attributes) {
    xmlAttr* const made_attribute =
        made(xmlNewNsPropEatName(node, namespace_of(attribute->name),
                                 const_cast<xmlChar*>(interned(attribute->name.local())), nullptr));
    xmlNode* const value = made(xmlNewDocText(doc_.get(), nullptr));
    value->content = const_cast<xmlChar*>(interned(attribute->value));
    value->parent = reinterpret_cast<xmlNode*>(made_attribute);
    made_attribute->children = made_attribute->last = value;
  }
}

void View::add(const xml::NodeKind& kind) {
  std::visit(Overloaded{
                 [&](const xml::Text& text) { text_ += text.value; },
                 [&](const xml::Comment& comment) {
                   add_pending_text();
                   append(made(xmlNewDocComment(doc_.get(), bytes(comment.value))));
                 },
                 [&](const xml::Pi& pi) {
                   add_pending_text();
                   const std::string data(pi.data());
                   append(made(xmlNewDocPI(doc_.get(), interned(pi.target()), bytes(data))));
                 },
                 [](const xml::Element&) {},
             },
             kind);
}

void View::close() {
  add_pending_text();
  open_ = open_->parent != nullptr && open_->parent->type == XML_ELEMENT_NODE ? open_->parent : nullptr;
}

void View::append(xmlNode* node) {
  if (open_ == nullptr) {
    xmlAddChild(reinterpret_cast<xmlNode*>(doc_.get()), node);
  } else {
    xmlAddChild(open_, node);
  }
}

void View::add_pending_text() {
  if (text_.empty()) return;
  xmlNode* const text = made(xmlNewDocText(doc_.get(), nullptr));
  text->content = const_cast<xmlChar*>(interned(text_));
  text_.clear();
  append(text);
}

void View::declare(const xml::Bindings& scope, const xml::Bindings& outer) {
  for (const xml::Binding& binding : scope) {
    // The parser takes no declaration of the prefix "xml", which is bound from the start.
    if (outer.contains(binding) || binding.prefix() == "xml") continue;
    const std::string uri(binding.uri());
    const std::string prefix(binding.prefix());
    made(xmlNewNs(open_, bytes(uri), prefix.empty() ? nullptr : bytes(prefix)));
  }
}

/// Where the parser would look: in the declarations of the open element and then of its ancestors.
xmlNs* View::namespace_of(const xml::Name& name) const {
  if (name.namespace_().empty()) return nullptr;
  const std::string_view prefix = name.prefix();
  return xmlSearchNs(doc_.get(), open_, prefix.empty() ? nullptr : interned(prefix));
}

const xmlChar* View::interned(std::string_view text) const {
  return made(xmlDictLookup(doc_->dict, reinterpret_cast<const xmlChar*>(text.data()),
                            static_cast<int>(text.size())));
}

}  // namespace tavix::xsd
