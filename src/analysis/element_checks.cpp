#include "analysis/element_checks.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

#include "platform/containers.hpp"
#include "platform/json_writer.hpp"
#include "platform/unicode.hpp"
#include "schema/compatibility_rules.hpp"
#include "schema/typing.hpp"
#include "schema/validators.hpp"

namespace tavix::analysis {
namespace {

bool declares(const schema::Type& type, const xml::Name& attribute) {
  return std::ranges::find(type.attributes, schema::expanded(attribute), &schema::Attribute::name) !=
         type.attributes.end();
}

std::optional<std::string_view> type_id(const schema::Child& child) {
  return child.type != nullptr ? std::optional(child.type->id) : std::nullopt;
}

bool has_visible_text(const Document& doc, NodeId id) {
  return std::ranges::any_of(doc.children(id),
                             [&](NodeId child) { return doc.node(child).is_visible_text(); });
}

}  // namespace

void ElementChecks::check(const TypedElement& subject) {
  const schema::Type& type = subject.type;
  ++report_.schema_nodes_checked;
  if (type.unresolved_base) {
    report_.gaps.insert(fmt::format("source-base:{}:{}", type.id, *type.unresolved_base));
  }
  check_version(subject);
  for (const schema::Attribute& declaration : type.attributes) check_declared(subject, declaration);
  for (const xml::Attribute& attribute : subject.element.attributes) check_present(subject, attribute.name);
  check_children(subject);
  check_text_value(subject);
  check_element_only(subject);
}

void ElementChecks::check_version(const TypedElement& subject) {
  if (subject.type.version <= tree_.target()) return;
  raise(subject, "element-version", to_json(name_of(subject.type.version)), to_json(name_of(tree_.target())));
}

void ElementChecks::check_declared(const TypedElement& subject, const schema::Attribute& declaration) {
  std::optional<std::string_view> value;
  if (const auto* present = subject.element.find_attribute(declaration.name.uri, declaration.name.local)) {
    if (declaration.version > tree_.target() && tree_.ignorable(subject.id, present->name)) return;
    value = present->value;
  }
  for (const std::string& code : schema::check_attr(declaration, value, tree_.target(), report_.gaps)) {
    raise(subject, "attribute-" + code, declaration.json, to_json(value));
  }
}

void ElementChecks::check_present(const TypedElement& subject, const xml::Name& attribute) {
  if (attribute.in(ns::mc)) {
    if (!schema::is_compatibility_attribute(attribute.local())) {
      report_.gaps.insert(fmt::format("mc:{}", attribute.local()));
    }
    return;
  }
  if (attribute.in(ns::xml) || declares(subject.type, attribute) || tree_.ignorable(subject.id, attribute)) {
    return;
  }
  if (subject.type.unresolved_base) {
    report_.gaps.insert(
        fmt::format("undeclared-attribute:{}:{}", subject.type.id, schema::clark_name(attribute)));
  } else {
    raise(subject, "undeclared-attribute", to_json("declared attribute"),
          to_json(std::array{attribute.namespace_(), attribute.local()}));
  }
}

void ElementChecks::check_children(const TypedElement& subject) {
  const schema::Type& type = subject.type;
  if (type.particle) {
    if (match_content(subject) != Verdict::violates) return;
    raise(subject, "child-particle", type.particle_json,
          to_json(std::views::transform(subject.children, type_id)));
  } else if (subject.children.empty()) {
    return;
  } else if (type.is_leaf && !type.unresolved_base) {
    raise(subject, "leaf-child", to_json("no element children"), to_json(subject.child_ids));
  } else {
    report_.gaps.insert(fmt::format("missing-content-model:{}", type.id));
  }
}

/// A type does not list the children that it has from an unresolved base, such as the `w:sdtPr` of a `w:sdt`,
/// although its content model names them. They are matched by their global types.
ElementChecks::Verdict ElementChecks::match_content(const TypedElement& subject) {
  if (!subject.type.unresolved_base) return matcher_.matches(subject.type, subject.children);
  std::vector<schema::Child> children = to_vector(subject.children);
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (children[i].type != nullptr) continue;
    children[i].type = schema::resolve(tree_.document().element(subject.child_ids[i]), nullptr);
  }
  return matcher_.matches(subject.type, children);
}

void ElementChecks::check_text_value(const TypedElement& subject) {
  const schema::Type& type = subject.type;
  if (type.validators.empty()) return;
  const std::string text = tree_.document().text(subject.id);
  const schema::ValueType any_string;
  for (const std::string& code :
       check_value(any_string, type.validators, text, tree_.target(), report_.gaps)) {
    raise(subject, "element-" + code, type.validators_json, to_json(text));
  }
}

void ElementChecks::check_element_only(const TypedElement& subject) {
  const Document& doc = tree_.document();
  if (subject.type.is_text || !has_visible_text(doc, subject.id)) return;
  raise(subject, "element-only-content", to_json("no non-whitespace character data"),
        to_json(doc.text(subject.id)));
}

void ElementChecks::raise(const TypedElement& subject, std::string rule_id, std::string_view expected,
                          std::string actual) {
  report_.issues.push_back({
      .rule_id = std::move(rule_id),
      .category = schema::Category::schema,
      .node = subject.id,
      .expected = std::string(expected),
      .actual = std::move(actual),
      .provenance = std::string(subject.type.source_json),
  });
}

}  // namespace tavix::analysis
