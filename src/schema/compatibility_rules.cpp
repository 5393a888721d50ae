#include "schema/compatibility_rules.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <optional>

#include "platform/containers.hpp"
#include "platform/json_writer.hpp"
#include "platform/unicode.hpp"

namespace tavix::schema {
namespace {

constexpr auto prefix_lists = std::to_array<std::string_view>({"Ignorable", "MustUnderstand"});
constexpr auto name_lists =
    std::to_array<std::string_view>({"PreserveElements", "PreserveAttributes", "ProcessContent"});

/// Null unless `prefix` stands for a namespace at the element.
const xml::Binding* declared(const xml::Element& element, std::string_view prefix) {
  const xml::Binding* binding = element.namespaces.find(prefix);
  return binding != nullptr && !binding->uri().empty() ? binding : nullptr;
}

bool all_declared(const xml::Element& element, std::string_view prefixes) {
  return std::ranges::all_of(unicode::tokens(prefixes),
                             [&](std::string_view prefix) { return declared(element, prefix) != nullptr; });
}

bool all_in_ignorable_namespaces(const xml::Element& element, std::string_view names) {
  const xml::NamespaceSet ignorable = ignorable_namespaces(element);
  return !ignorable.empty() && std::ranges::all_of(unicode::tokens(names), [&](std::string_view name) {
    const xml::Binding* binding = declared(element, name.substr(0, name.find(':')));
    return std::ranges::count(name, ':') == 1 && binding != nullptr && ignorable.contains(*binding);
  });
}

bool mentions_compatibility(const xml::Element& element) {
  return element.name.in(ns::mc) ||
         std::ranges::any_of(element.attributes,
                             [](const xml::Attribute& attribute) { return attribute.name.in(ns::mc); });
}

/// The checks of one element.
class Checks {
 public:
  Checks(const Document& doc, NodeId id, std::vector<Issue>& issues)
      : doc_(doc), id_(id), element_(doc.element(id)), issues_(issues) {}

  void run() {
    check_prefix_lists();
    check_name_lists();
    check_other_attributes();
    if (is("AlternateContent")) check_branches();
    if (is("Choice")) check_requires();
  }

 private:
  bool is(std::string_view local) const { return element_.name.is(ns::mc, local); }

  std::string_view directive(std::string_view local) const {
    return element_.attribute(ns::mc, local).value_or("");
  }

  void check_prefix_lists() {
    for (const std::string_view local : prefix_lists) {
      const std::string_view prefixes = directive(local);
      if (!all_declared(element_, prefixes)) raise(local, "declared namespace prefixes", prefixes);
    }
  }

  void check_name_lists() {
    for (const std::string_view local : name_lists) {
      const std::string_view names = directive(local);
      if (!names.empty() && !all_in_ignorable_namespaces(element_, names)) {
        raise(local, "QNames in this element's Ignorable namespaces", names);
      }
    }
  }

  void check_other_attributes() {
    const bool is_wrapper = is("AlternateContent") || is("Choice") || is("Fallback");
    const bool may_vanish = is_wrapper || !directive("ProcessContent").empty();
    for (const xml::Attribute& attribute : element_.attributes) {
      const xml::Name& name = attribute.name;
      if (may_vanish && (name.is(ns::xml, "space") || name.is(ns::xml, "lang"))) {
        raise("xml-attribute", "no xml:lang/xml:space on MC or ProcessContent host", name.local());
      } else if (is_wrapper && name.in(ns::none) && !(is("Choice") && name.local() == "Requires")) {
        raise("unprefixed-attribute", "prefixed MC attributes", name.local());
      }
    }
  }

  void check_branches() {
    bool in_order = true;
    bool has_choice = false;
    bool has_fallback = false;
    for (const NodeId child : doc_.element_children(id_)) {
      const bool is_choice = doc_.is(child, ns::mc, "Choice");
      const bool is_fallback = doc_.is(child, ns::mc, "Fallback");
      if (is_choice || is_fallback) mc_validate(doc_, child, issues_);
      in_order = in_order && !has_fallback && (is_choice || is_fallback);
      has_choice = has_choice || is_choice;
      has_fallback = has_fallback || is_fallback;
    }
    if (!in_order || !has_choice) {
      raise("content", "one or more Choices followed by at most one Fallback", "invalid branch sequence");
    }
  }

  void check_requires() {
    const std::optional<std::string_view> prefixes = element_.attribute(ns::none, "Requires");
    if (!prefixes || !all_declared(element_, *prefixes)) {
      raise("requires", "Requires with declared prefixes", prefixes);
    }
  }

  void raise(std::string_view rule, std::string_view expected, std::optional<std::string_view> actual) {
    issues_.push_back({
        .rule_id = fmt::format("mc-{}", rule),
        .category = Category::markup_compatibility,
        .node = id_,
        .expected = to_json(expected),
        .actual = to_json(actual),
        .provenance = R"({"source":"SDK CompatibilityRuleAttributesValidator / AlternateContentValidator"})",
    });
  }

  const Document& doc_;
  NodeId id_;
  const xml::Element& element_;
  std::vector<Issue>& issues_;
};

}  // namespace

bool is_compatibility_attribute(std::string_view local) {
  return contains(prefix_lists, local) || contains(name_lists, local);
}

xml::NamespaceSet ignorable_namespaces(const xml::Element& element) {
  xml::NamespaceSet namespaces;
  for (const std::string_view prefix : unicode::tokens(element.attribute(ns::mc, "Ignorable").value_or(""))) {
    if (const xml::Binding* binding = declared(element, prefix)) namespaces.insert(*binding);
  }
  return namespaces;
}

void mc_validate(const Document& doc, NodeId id, std::vector<Issue>& issues) {
  if (mentions_compatibility(doc.element(id))) Checks(doc, id, issues).run();
}

}  // namespace tavix::schema
