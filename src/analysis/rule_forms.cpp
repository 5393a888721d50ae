#include "analysis/rule_forms.hpp"

#include <algorithm>
#include <ranges>

#include "platform/ascii.hpp"
#include "platform/containers.hpp"
#include "platform/immortal.hpp"
#include "platform/scanning.hpp"

namespace tavix::analysis {
namespace {

Selection selection(std::string_view path, std::string_view attribute) {
  Selection result{.attribute = schema::expand(attribute)};
  for (const auto step : std::views::split(path, '/')) {
    if (!step.empty()) result.steps.push_back(schema::expand({step.begin(), step.end()}));
  }
  return result;
}

/// Whether an expression is a plain path, without functions or predicates.
bool is_simple(std::string_view expression) {
  static constexpr ascii::ByteSet punctuation(":/_-@.");
  return std::ranges::all_of(expression,
                             [](char c) { return ascii::is_alphanumeric(c) || punctuation.contains(c); });
}

/// count(distinct-values(PATH/@A)) = count(PATH/@A)
RuleForm read_unique(std::string_view rest) {
  const auto expression = take_until(rest, ")) = count(");
  if (!expression || !take_prefix(rest, *expression) || rest != ")" || !is_simple(*expression)) {
    return UnknownForm{};
  }
  const std::size_t at = expression->rfind("/@");
  if (at == std::string_view::npos) return UnknownForm{};
  return Unique{selection(expression->substr(0, at), expression->substr(at + 2))};
}

/// document(rels)//r:Relationship[@Id = current()/@A]/@Type = 'TYPE'
RuleForm read_relationship_type(std::string_view rest) {
  const auto attribute = take_until(rest, "]/@Type = '");
  if (!attribute || !rest.ends_with('\'')) return UnknownForm{};
  return RelationshipType{schema::expand(*attribute), rest.substr(0, rest.size() - 1)};
}

/// Index-of(document('Part:NAME')//PATH/@TARGET, @A)
RuleForm read_reference(std::string_view rest) {
  const auto part = take_until(rest, "')//");
  const auto path = take_until(rest, "/@");
  const auto target = take_until(rest, ", @");
  if (!part || !path || !target) return UnknownForm{};
  const std::string_view attribute = rest.substr(0, rest.find_last_not_of(')') + 1);
  return Reference{schema::expand(attribute), *part, selection(*path, *target)};
}

RuleForm read_form(const schema::Rule& rule) {
  std::string_view test = rule.test;
  if (take_prefix(test, "count(distinct-values(")) return read_unique(test);
  if (take_prefix(test, "document(rels)//r:Relationship[@Id = current()/@")) {
    return read_relationship_type(test);
  }
  if (take_prefix(test, "Index-of(document('Part:")) return read_reference(test);
  return UnknownForm{};
}

}  // namespace

const RuleForm& form_of(const schema::Rule& rule) {
  static const auto& forms = immortal(to_vector(std::views::transform(schema::semantic_rules(), read_form)));
  return forms[rule.index];
}

}  // namespace tavix::analysis
