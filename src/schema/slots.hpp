#pragma once

#include <cstddef>

#include "schema/names.hpp"
#include "schema/particle.hpp"

namespace tavix::schema {

/// The place of each child name in schema order: children are in order when their slots never decrease.
using Slots = NameMap<std::size_t>;

/// The slots of a content model, the same at every version. A name that can stand in more than one place gets
/// none, and neither does any name of a model that holds a wildcard.
Slots particle_slots(const Particle& particle);

}  // namespace tavix::schema
