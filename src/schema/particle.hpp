#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "schema/version.hpp"

namespace tavix::schema {

class Record;
struct TypeEntry;

/// How often a particle occurs at one version.
struct Occurrence {
  static constexpr std::uint64_t unbounded = UINT64_MAX;

  bool allowed = false;  ///< whether the particle exists at that version; if not, the bounds mean nothing
  std::uint64_t min = 1;
  std::uint64_t max = 1;
};

/// One node of a content model, with every question of version settled.
struct Particle {
  enum class Kind : std::uint8_t { element, sequence, choice, any, all, unknown };

  Kind kind = Kind::unknown;
  const TypeEntry* element = nullptr;  ///< of an element particle
  std::string_view text;  ///< the namespace constraint of an any particle, the name of an unknown kind
  std::vector<Particle> items;
  std::array<Occurrence, version_count> occurrences;
  bool may_repeat = false;  ///< at any version
  bool require_filter = false;

  static Particle compile(const Record& record);

  const Occurrence& at(Version version) const { return occurrences[static_cast<std::size_t>(version)]; }
};

}  // namespace tavix::schema
