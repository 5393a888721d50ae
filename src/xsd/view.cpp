#include "xsd/view.hpp"

#include <algorithm>
#include <climits>
#include <new>
#include <variant>

#include "platform/containers.hpp"
#include "platform/error.hpp"

namespace tavix::xsd {
namespace {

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

View::~View() {
  for (xmlAttr* const attribute : borrowers_) attribute->children = attribute->last = nullptr;
}

void View::open(const xml::Element& element, std::span<const xml::Attribute* const> attributes,
                const xml::Bindings& outer) {
  add_pending_text();
  length_.open(element.name);
  xmlNode* const node =
      made(xmlNewDocNodeEatName(doc_.get(), nullptr, const_cast<xmlChar*>(local(element.name)), nullptr));
  append(node);
  open_ = node;
  if (element.namespaces.identity() != outer.identity()) declare(element.namespaces, outer);
  node->ns = namespace_of(element.name);
  for (const xml::Attribute* attribute : attributes) {
    length_.attribute(*attribute);
    xmlAttr* const made_attribute = made(xmlNewNsPropEatName(
        node, namespace_of(attribute->name), const_cast<xmlChar*>(local(attribute->name)), nullptr));
    set_value(made_attribute, attribute->value);
  }
}

/// libxml2 reads an attribute's value from its children and never changes them while it validates, so
/// attributes of equal value share one text node, which belongs to the first of them.
void View::set_value(xmlAttr* attribute, std::string_view text) {
  const auto [value, is_new] = values_.try_emplace(interned(text), nullptr);
  if (is_new) {
    value->second = made(xmlNewDocText(doc_.get(), nullptr));
    value->second->content = const_cast<xmlChar*>(value->first);
    value->second->parent = reinterpret_cast<xmlNode*>(attribute);
  } else {
    borrowers_.push_back(attribute);
  }
  attribute->children = attribute->last = value->second;
}

void View::add(const xml::NodeKind& kind) {
  std::visit(Overloaded{
                 [&](const xml::Text& text) {
                   length_.text(text.value);
                   text_ += text.value;
                 },
                 [&](const xml::Comment& comment) {
                   length_.comment(comment.value);
                   add_pending_text();
                   append(made(xmlNewDocComment(doc_.get(), bytes(comment.value))));
                 },
                 [&](const xml::Pi& pi) {
                   length_.pi(pi.markup());
                   add_pending_text();
                   const std::string data(pi.data());
                   append(made(xmlNewDocPI(doc_.get(), interned(pi.target()), bytes(data))));
                 },
                 [](const xml::Element&) {},
             },
             kind);
}

void View::close() {
  length_.close();
  add_pending_text();
  if (open_->nsDef != nullptr) in_scope_.clear();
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
    if (outer.contains(binding)) continue;
    length_.declare(binding);
    // The parser takes no declaration of the prefix "xml", which is bound from the start.
    if (binding.prefix() == "xml") continue;
    const std::string uri(binding.uri());
    const std::string prefix(binding.prefix());
    made(xmlNewNs(open_, bytes(uri), prefix.empty() ? nullptr : bytes(prefix)));
  }
  if (open_->nsDef != nullptr) in_scope_.clear();
}

/// Where the parser would look: in the declarations of the open element and then of its ancestors.
xmlNs* View::namespace_of(const xml::Name& name) {
  if (name.namespace_().empty()) return nullptr;
  const std::string_view prefix = name.prefix();
  const auto known = std::ranges::find(in_scope_, prefix.data(), &InScope::prefix);
  if (known != in_scope_.end()) return known->ns;
  xmlNs* const found = xmlSearchNs(doc_.get(), open_, prefix.empty() ? nullptr : interned(prefix));
  in_scope_.push_back({prefix.data(), found});
  return found;
}

const xmlChar* View::local(const xml::Name& name) {
  const std::string_view text = name.local();
  const auto [entry, is_new] = locals_.try_emplace(text.data(), text.size(), nullptr);
  if (is_new) entry->second.second = interned(text);
  return entry->second.first == text.size() ? entry->second.second : interned(text);
}

/// Adjacent texts are joined, and a tree may hold many of the largest.
const xmlChar* View::interned(std::string_view text) const {
  if (text.size() >= INT_MAX) {
    throw Error::invalid("Cannot parse XSD validation view: Document too large for i32.");
  }
  return made(xmlDictLookup(doc_->dict, reinterpret_cast<const xmlChar*>(text.data()),
                            static_cast<int>(text.size())));
}

}  // namespace tavix::xsd
