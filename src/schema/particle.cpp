#include "schema/particle.hpp"

#include <algorithm>

#include "schema/record.hpp"
#include "schema/types.hpp"

namespace tavix::schema {
namespace {

Particle::Kind kind_named(std::string_view name) {
  using enum Particle::Kind;
  if (name == "Sequence" || name == "Group") return sequence;
  if (name == "Choice") return choice;
  if (name == "Any") return any;
  if (name == "All") return all;
  return unknown;
}

/// Bounds that hold from a version on, until others take over.
struct Bounds {
  Version since;
  Occurrence occurrence;
};

std::vector<Bounds> declared_bounds(const Record& particle) {
  const Version initial = particle["InitialVersion"].version();
  std::vector<Bounds> declared = particle["Occurs"].map([&](const Record& entry) {
    const auto min = static_cast<std::uint64_t>(entry["Min"].integer().value_or(0));
    const auto max = static_cast<std::uint64_t>(entry["Max"].integer().value_or(0));
    return Bounds{entry["IncludeVersion"].is_true() ? entry["Version"].version() : initial,
                  {.allowed = true, .min = min, .max = max == 0 ? Occurrence::unbounded : max}};
  });
  if (declared.empty()) declared.push_back({initial, {.allowed = true}});
  return declared;
}

/// At each version the latest bounds hold, and of two equally late ones the second.
std::array<Occurrence, version_count> occurrence_table(std::vector<Bounds> declared) {
  std::ranges::stable_sort(declared, {}, &Bounds::since);
  std::array<Occurrence, version_count> table;
  for (const auto& [since, occurrence] : declared) {
    std::fill(table.begin() + static_cast<std::ptrdiff_t>(since), table.end(), occurrence);
  }
  return table;
}

}  // namespace

Particle Particle::compile(const Record& record) {
  const std::vector<Bounds> bounds = declared_bounds(record);
  Particle particle;
  particle.occurrences = occurrence_table(bounds);
  particle.may_repeat =
      std::ranges::any_of(bounds, [](const Bounds& each) { return each.occurrence.max != 1; });
  particle.require_filter = record["RequireFilter"].is_true();
  if (const auto type_id = record["Name"].optional_text()) {
    particle.kind = Kind::element;
    particle.element = &referenced_type(*type_id);
    return particle;
  }
  const std::string_view kind = record["Kind"].text();
  particle.kind = kind_named(kind);
  particle.text = particle.kind == Kind::any ? record["Namespace"].text() : kind;
  particle.items = record["Items"].map(compile);
  return particle;
}

}  // namespace tavix::schema
