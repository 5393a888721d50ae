#pragma once

#include <cstddef>
#include <cstdint>

#include "text/story.hpp"

/// Accepts and rejects tracked changes. Content that stays keeps its node ids.
namespace tavix::revisions {

enum class Verdict : std::uint8_t { accept, reject };

/// Checks and resolves one revision, in a transaction of its own.
void apply(const Xml& xml, NodeId id, Verdict verdict);

/// Resolves every revision of a story and returns their number. If one is refused, nothing is changed.
std::size_t apply_all(const text::Story& story, Verdict verdict);

}  // namespace tavix::revisions
