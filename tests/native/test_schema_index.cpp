// The tables that typing and schema order draw from the model, counted over all of it.

#include <fmt/core.h>

#include <cstddef>
#include <set>
#include <string>
#include <utility>

#include "checks.hpp"
#include "schema/rules.hpp"
#include "schema/types.hpp"

namespace tavix::schema {
namespace {

using test::check_equal;

std::string count(std::size_t number) { return fmt::format("{}", number); }

void test_slot_maps() {
  std::size_t ordered = 0;
  std::size_t unordered = 0;
  std::size_t without_model = 0;
  for (const TypeEntry& entry : type_directory()) {
    const Type& type = compiled(entry);
    if (!type.particle) {
      ++without_model;
    } else if (type.slots.empty()) {
      ++unordered;
    } else {
      ++ordered;
    }
  }
  check_equal(fmt::format("{} {} {}", ordered, unordered, without_model), "1975 147 2193");
}

void test_global_types() {
  std::set<std::pair<std::string_view, std::string_view>> names;
  for (const TypeEntry& entry : type_directory()) {
    if (!entry.is_abstract) names.emplace(entry.element.uri, entry.element.local);
  }
  std::size_t ambiguous = 0;
  std::size_t shared = 0;
  for (const auto& [uri, local] : names) {
    ambiguous += global_type({uri, local}) == nullptr ? 1 : 0;
    shared += candidates({uri, local}).size() > 1 ? 1 : 0;
  }
  check_equal(fmt::format("{} {} {}", names.size(), ambiguous, shared), "3702 145 191");
}

void test_rule_contexts() {
  std::set<std::pair<std::string_view, std::string_view>> contexts;
  for (const Rule& rule : semantic_rules()) contexts.emplace(rule.context.uri, rule.context.local);
  check_equal(count(contexts.size()), "410");
  std::size_t indexed = 0;
  for (const auto& [uri, local] : contexts) indexed += rules_for({uri, local}).size();
  check_equal(count(indexed), "948");
}

}  // namespace
}  // namespace tavix::schema

int main() {
  tavix::schema::test_slot_maps();
  tavix::schema::test_global_types();
  tavix::schema::test_rule_contexts();
}
