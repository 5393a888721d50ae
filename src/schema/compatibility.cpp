#include "schema/compatibility.hpp"

#include <algorithm>
#include <string>

#include "platform/unicode.hpp"
#include "schema/compatibility_rules.hpp"
#include "schema/types.hpp"

namespace tavix::schema {

bool namespace_available(std::string_view uri, Version target) {
  if (ns::same(uri, ns::xml) || ns::same(uri, ns::mc)) return true;
  const std::optional<Version> first = namespace_version(uri);
  return first && *first <= target;
}

Compatibility::Compatibility(const Document& doc, Version target)
    : doc_(doc), target_(target), innermost_(doc.slot_count()) {}

bool Compatibility::ignorable(NodeId element, const xml::Name& name) {
  for (const Directives* scope = &directives_at(element); scope != nullptr; scope = scope->outer) {
    if (scope->ignorable.contains(name.binding())) return true;
  }
  return false;
}

void Compatibility::expand(NodeId element, std::vector<NodeId>& out, Report* report) {
  const xml::Name& name = doc_.element(element).name;
  if (name.is(ns::mc, "AlternateContent")) {
    expand_alternatives(element, out, report);
  } else if (!is_ignored(element, name)) {
    out.push_back(element);
  } else if (content_is_processed(element, name)) {
    effective(element, out, report);
  } else if (report != nullptr) {
    report->skipped_regions.push_back({.reason = SkippedRegion::Reason::ignorable_unknown, .node = element});
  }
}

void Compatibility::effective(NodeId parent, std::vector<NodeId>& out, Report* report) {
  for (const NodeId child : doc_.element_children(parent)) expand(child, out, report);
}

const Compatibility::Directives& Compatibility::directives_at(NodeId element) {
  const Directives*& innermost = innermost_[slot_of(element)];
  if (innermost == nullptr) {
    const std::optional<NodeId> parent = doc_.parent(element);
    innermost = &read_directives(doc_.element(element), parent ? directives_at(*parent) : none_);
  }
  return *innermost;
}

const Compatibility::Directives& Compatibility::read_directives(const xml::Element& element,
                                                                const Directives& outer) {
  const std::optional<std::string_view> processed = element.attribute(ns::mc, "ProcessContent");
  // NOLINTNEXTLINE(bugprone-return-const-ref-from-parameter): `outer` is one of this object's own.
  if (!processed && !element.attribute(ns::mc, "Ignorable")) return outer;

  Directives& own = declared_.emplace_front(Directives{&outer, ignorable_namespaces(element)});
  for (const std::string_view token : unicode::tokens(processed.value_or(""))) {
    const std::size_t colon = token.find(':');
    if (colon == std::string_view::npos) continue;
    if (const auto uri = element.namespace_(token.substr(0, colon))) {
      own.processed.insert({*uri, token.substr(colon + 1)});
    }
  }
  return own;
}

bool Compatibility::is_ignored(NodeId element, const xml::Name& name) {
  if (!ignorable(element, name)) return false;
  const std::optional<Version> first = element_version(expanded(name));
  return !first || *first > target_;
}

bool Compatibility::content_is_processed(NodeId element, const xml::Name& name) {
  for (const Directives* scope = &directives_at(element); scope != nullptr; scope = scope->outer) {
    if (scope->processed.contains(expanded(name)) || scope->processed.contains({name.namespace_(), "*"})) {
      return true;
    }
  }
  return false;
}

bool Compatibility::is_satisfied(const xml::Element& choice) const {
  const std::optional<std::string_view> required = choice.attribute(ns::none, "Requires");
  return required && std::ranges::all_of(unicode::tokens(*required), [&](std::string_view prefix) {
           const std::optional<std::string_view> uri = choice.namespace_(prefix);
           return uri && namespace_available(*uri, target_);
         });
}

std::optional<NodeId> Compatibility::selected_branch(NodeId alternate_content) const {
  std::optional<NodeId> fallback;
  for (const NodeId branch : doc_.children(alternate_content)) {
    if (doc_.is(branch, ns::mc, "Choice") && is_satisfied(doc_.element(branch))) return branch;
    if (!fallback && doc_.is(branch, ns::mc, "Fallback")) fallback = branch;
  }
  return fallback;
}

void Compatibility::expand_alternatives(NodeId alternate_content, std::vector<NodeId>& out, Report* report) {
  const std::optional<NodeId> branch = selected_branch(alternate_content);
  if (report != nullptr) {
    mc_validate(doc_, alternate_content, report->issues);
    report->skipped_regions.push_back({
        .reason = SkippedRegion::Reason::unselected_branches,
        .node = alternate_content,
        .selected = branch ? std::optional<std::string>(doc_.element(*branch).name.local()) : std::nullopt,
    });
  }
  if (branch) effective(*branch, out, report);
}

}  // namespace tavix::schema
