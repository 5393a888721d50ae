#include "analysis/semantics.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <optional>
#include <string>
#include <variant>

#include "platform/containers.hpp"
#include "platform/json_writer.hpp"
#include "schema/typing.hpp"

namespace tavix::analysis {
namespace {

using Values = std::unordered_set<std::string_view>;

std::string rule_id(const schema::Rule& rule) { return fmt::format("sdk-schematron-{}", rule.index); }

std::optional<std::string_view> value_of(const xml::Element& element, schema::Name attribute) {
  const std::optional<std::string_view> value = schema::attribute(element, attribute);
  return value && !value->empty() ? value : std::nullopt;
}

/// The values that a selection finds in the effective tree, in no particular order.
class Selector {
 public:
  Selector(schema::Compatibility& tree, const Selection& selection) : tree_(tree), selection_(selection) {
    visit(tree.document().root());
  }

  Values all() const { return {values_.begin(), values_.end()}; }

  Values repeated() const {
    Values seen;
    Values again;
    for (const std::string_view value : values_) {
      if (!seen.insert(value).second) again.insert(value);
    }
    return again;
  }

 private:
  void visit(NodeId id) {
    const xml::Element& element = tree_.document().element(id);
    chain_.push_back(schema::expanded(element.name));
    if (chain_ends_in_path()) {
      if (const auto value = value_of(element, selection_.attribute)) values_.push_back(*value);
    }
    const std::size_t level = pending_.size();
    for (tree_.effective(id, pending_); pending_.size() > level; pending_.pop_back()) visit(pending_.back());
    chain_.pop_back();
  }

  bool chain_ends_in_path() const {
    const std::vector<schema::Name>& steps = selection_.steps;
    return chain_.size() >= steps.size() && std::equal(steps.rbegin(), steps.rend(), chain_.rbegin());
  }

  schema::Compatibility& tree_;
  const Selection& selection_;
  std::vector<schema::Name> chain_;  ///< The element being visited, after its effective ancestors.
  std::vector<NodeId> pending_;
  std::vector<std::string_view> values_;
};

}  // namespace

SemanticContext::SemanticContext(schema::Compatibility& tree, const Documents& dependencies,
                                 const Surroundings& surroundings, schema::Report& report)
    : tree_(tree),
      dependencies_(dependencies),
      surroundings_(surroundings),
      report_(report),
      has_gap_(schema::semantic_rules().size()) {}

void SemanticContext::check(NodeId id) {
  const xml::Element& element = tree_.document().element(id);
  for (const schema::Rule* rule : schema::rules_for(schema::expanded(element.name))) {
    record(apply(*rule, element), *rule, id);
  }
}

SemanticContext::Outcome SemanticContext::apply(const schema::Rule& rule, const xml::Element& element) {
  if (rule.version > tree_.target()) return Outcome::satisfied;
  return std::visit(Overloaded{
                        [](UnknownForm) { return Outcome::undecided; },
                        [&](const Unique& form) { return apply(form, rule.test, element); },
                        [&](const RelationshipType& form) { return apply(form, element); },
                        [&](const Reference& form) { return apply(form, rule.test, element); },
                    },
                    form_of(rule));
}

SemanticContext::Outcome SemanticContext::apply(const Unique& form, std::string_view test,
                                                const xml::Element& element) {
  if (!is_meant_for_this_tree(form, element)) return Outcome::undecided;
  const auto value = value_of(element, form.values.attribute);
  if (!value) return Outcome::satisfied;
  const auto [duplicates, is_new] = unreported_duplicates_.try_emplace(test);
  if (is_new) duplicates->second = Selector(tree_, form.values).repeated();
  return duplicates->second.erase(*value) != 0 ? Outcome::violated : Outcome::satisfied;
}

SemanticContext::Outcome SemanticContext::apply(const RelationshipType& form, const xml::Element& element) {
  const auto id = value_of(element, form.attribute);
  if (!id) return Outcome::satisfied;
  if (!surroundings_.relationships) {
    report_.gaps.emplace("relationships");
    return Outcome::undecided;
  }
  const std::string* type = find_value(*surroundings_.relationships, *id);
  return type != nullptr && *type == form.type ? Outcome::satisfied : Outcome::violated;
}

SemanticContext::Outcome SemanticContext::apply(const Reference& form, std::string_view test,
                                                const xml::Element& element) {
  const auto value = value_of(element, form.attribute);
  if (!value) return Outcome::satisfied;
  const Document* const* part = find_value(dependencies_, form.part);
  if (part == nullptr) {
    if (surroundings_.complete_dependencies) return Outcome::violated;
    report_.gaps.insert(fmt::format("dependency:{}", form.part));
    return Outcome::undecided;
  }
  const auto [targets, is_new] = reference_targets_.try_emplace(test);
  if (is_new) {
    schema::Compatibility other(**part, tree_.target());
    targets->second = Selector(other, form.targets).all();
  }
  return targets->second.contains(*value) ? Outcome::satisfied : Outcome::violated;
}

/// A path of several steps is taken to start at the document element of the part it was written for.
bool SemanticContext::is_meant_for_this_tree(const Unique& form, const xml::Element& element) const {
  const std::vector<schema::Name>& steps = form.values.steps;
  if (steps.size() <= 1) return schema::resolve(element, nullptr) != nullptr;
  const Document& doc = tree_.document();
  return schema::matches(doc.element(doc.root()), steps.front());
}

void SemanticContext::record(Outcome outcome, const schema::Rule& rule, NodeId id) {
  if (outcome == Outcome::undecided) {
    if (!has_gap_[rule.index]) report_.gaps.insert("semantic:" + rule_id(rule));
    has_gap_[rule.index] = true;
    return;
  }
  ++report_.semantic_checks;
  if (outcome == Outcome::satisfied) return;
  report_.issues.push_back({
      .rule_id = rule_id(rule),
      .category = schema::Category::semantic,
      .node = id,
      .expected = to_json(rule.test),
      .actual = to_json("constraint not satisfied"),
      .provenance = std::string(rule.json),
  });
}

}  // namespace tavix::analysis
