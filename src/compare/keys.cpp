#include "compare/keys.hpp"

#include <algorithm>
#include <optional>
#include <tuple>
#include <variant>
#include <vector>

#include "platform/unicode.hpp"
#include "text/projection.hpp"
#include "text/word.hpp"

namespace tavix::compare {
namespace {

/// Starts each item of a key. No field holds a control character of these values, as XML allows none.
enum class Tag : char { paragraph, element, attribute, scope, end, text, comment, instruction, field };

void append(Key& key, Tag tag, std::string_view value = {}) {
  key += static_cast<char>(tag);
  key += value;
}

void append(Key& key, Tag tag, std::size_t number) { append(key, tag, std::to_string(number)); }

bool is_save_id(const xml::Name& name) noexcept {
  if (name.in(ns::w)) return name.local().starts_with("rsid");
  return name.is(ns::w14, "paraId") || name.is(ns::w14, "textId");
}

bool preserves_space(const Document& doc, NodeId element) {
  for (std::optional<NodeId> id = element; id; id = doc.parent(*id)) {
    if (const auto space = doc.attribute(*id, ns::xml, "space")) return *space == "preserve";
  }
  return false;
}

}  // namespace

/// Writes one key. The `xml:space` in force where it starts holds for the whole subtree.
class Keys::Writer {
 public:
  Writer(Keys& keys, const Document& doc, NodeId start, const KeyOptions& options)
      : keys_(keys), doc_(doc), options_(options), preserve_(preserves_space(doc, start)) {}

  Key finish() && { return std::move(key_); }

  void write_element(NodeId id, Skip skip) {
    const xml::Element& element = doc_.element(id);
    append(key_, Tag::element, keys_.namespace_number(element.name.binding()));
    append(key_, Tag::field, element.name.local());
    write_attributes(element);
    write_scope(element);
    write_children(id, skip);
    append(key_, Tag::end);
  }

  void write_attributes(const xml::Element& element) {
    attributes_.clear();
    for (const xml::Attribute& item : element.attributes) {
      if (options_.save_ids == SaveIds::ignore && is_save_id(item.name)) continue;
      attributes_.emplace_back(keys_.namespace_number(item.name.binding()), item.name.local(),
                               value_of(element, item));
    }
    std::ranges::sort(attributes_);
    for (const auto& [namespace_, local, value] : attributes_) {
      append(key_, Tag::attribute, namespace_);
      append(key_, Tag::field, local);
      append(key_, Tag::field, value);
    }
  }

  void write_scope(const xml::Element& element) {
    append(key_, Tag::scope, keys_.scope_number(element.namespaces));
  }

  void write_children(NodeId parent, Skip skip) {
    const bool indented =
        !preserve_ && doc_.element(parent).name.in(ns::w) && !doc_.element_children(parent).empty();
    for (const NodeId child : doc_.children(parent)) {
      std::visit(Overloaded{
                     [&](const xml::Element&) {
                       if (!contains(skip, text::name(doc_, child))) write_element(child, {});
                     },
                     [&](const xml::Text& node) {
                       if (!indented || doc_.node(child).is_visible_text()) {
                         append(key_, Tag::text, node.value);
                       }
                     },
                     [&](const xml::Comment& node) { append(key_, Tag::comment, node.value); },
                     [&](const xml::Pi& node) { append(key_, Tag::instruction, node.markup()); },
                 },
                 doc_.node(child).kind());
    }
  }

 private:
  std::string_view value_of(const xml::Element& element, const xml::Attribute& item) const {
    if (options_.links != nullptr && item.name.is(ns::r, "id") && element.name.is(ns::w, "hyperlink")) {
      if (const std::string* target = find_value(*options_.links, item.value)) return *target;
    }
    return item.value;
  }

  Keys& keys_;
  const Document& doc_;
  KeyOptions options_;
  bool preserve_;
  Key key_;
  std::vector<std::tuple<std::size_t, std::string_view, std::string_view>> attributes_;
};

Key Keys::key(const Document& doc, NodeId element, const KeyOptions& options) {
  Writer writer(*this, doc, element, options);
  writer.write_element(element, options.skip);
  return std::move(writer).finish();
}

Key Keys::attrs(const Document& doc, NodeId element) {
  Writer writer(*this, doc, element, {.save_ids = SaveIds::ignore});
  writer.write_attributes(doc.element(element));
  return std::move(writer).finish();
}

Key Keys::props(const Document& doc, NodeId parent, std::string_view local, Skip skip) {
  const std::optional<NodeId> properties = text::child(doc, parent, local);
  if (!properties) return {};
  Writer writer(*this, doc, *properties, {});
  if (const xml::Element& element = doc.element(*properties); !element.attributes.empty()) {
    writer.write_attributes(element);
    writer.write_scope(element);
  }
  writer.write_children(*properties, skip);
  return std::move(writer).finish();
}

Key Keys::block(const Document& doc, NodeId element, const Links& links) {
  if (text::name(doc, element) != "p") {
    return key(doc, element, {.save_ids = SaveIds::ignore, .links = &links});
  }
  Key block;
  append(block, Tag::paragraph, text::paragraph(doc, element, text::View::current, text::Detail::text).text);
  return block;
}

std::size_t Keys::namespace_number(const xml::Binding& binding) {
  return namespaces_.try_emplace(binding, namespaces_.size()).first->second;
}

std::size_t Keys::scope_number(const xml::Bindings& scope) {
  if (const auto* known = find_value(known_scopes_, scope.identity())) return known->second;

  std::vector<std::pair<std::string_view, std::size_t>> bound;
  for (const xml::Binding& binding : scope) {
    if (!binding.uri().empty()) bound.emplace_back(binding.prefix(), namespace_number(binding));
  }
  std::ranges::sort(bound);
  Key sorted;
  for (const auto& [prefix, namespace_] : bound) {
    append(sorted, Tag::field, prefix);
    append(sorted, Tag::field, namespace_);
  }

  const std::size_t number = scopes_.try_emplace(std::move(sorted), scopes_.size()).first->second;
  known_scopes_.try_emplace(scope.identity(), scope, number);
  return number;
}

std::string_view attribute(const Document& doc, NodeId id, std::string_view local) noexcept {
  return text::word_attribute(doc, id, local).value_or("");
}

}  // namespace tavix::compare
