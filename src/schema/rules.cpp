#include "schema/rules.hpp"

#include <vector>

#include "platform/containers.hpp"
#include "platform/immortal.hpp"
#include "schema/embedded.hpp"
#include "schema/record.hpp"

namespace tavix::schema {
namespace {

std::vector<Rule> read_rules() {
  const Section section(embedded::semantics);
  std::size_t index = 0;
  return section.root().map([&](const Record& record) {
    return Rule{
        .index = index++,
        .context = expand(record["Context"].text()),
        .test = record["Test"].text(),
        .version = record["Version"].version(),
        .json = record.json(),
    };
  });
}

NameMap<std::vector<const Rule*>> index_by_context() {
  NameMap<std::vector<const Rule*>> index;
  for (const Rule& rule : semantic_rules()) index[rule.context].push_back(&rule);
  return index;
}

}  // namespace

std::span<const Rule> semantic_rules() {
  static const auto& rules = immortal(read_rules());
  return rules;
}

std::span<const Rule* const> rules_for(Name element) {
  static const auto& index = immortal(index_by_context());
  if (const auto* rules = find_value(index, element)) return *rules;
  return {};
}

}  // namespace tavix::schema
