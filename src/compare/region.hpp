#pragma once

#include "compare/plan.hpp"
#include "revisions/metadata.hpp"

namespace tavix::compare {

/// Writes the differences of one region into the copy as tracked changes: first the words, then the
/// formatting. Reads only the region and the paragraph after it. Requires that regions are applied from the
/// last to the first. A refusal leaves the copy half changed.
void region_diff(const Context& context, const Region& region, revisions::Metadata& metadata);

}  // namespace tavix::compare
