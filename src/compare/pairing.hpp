#pragma once

#include "compare/plan.hpp"
#include "revisions/metadata.hpp"

namespace tavix::compare {

/// Tracks what still differs in a region that already shows the revised text: the formatting of paragraphs
/// and of kept runs, and the instructions of fields. Refuses the other differences between the paragraphs.
///
/// The children of the root of `revised` are private copies of the new paragraphs, with their links expanded.
void pair_properties(const Context& context, const Region& region, Document& revised,
                     revisions::Metadata& metadata);

/// Throws the `Invalid` error for a region whose words cannot be made to fall into the revised paragraphs.
[[noreturn]] void throw_paragraph_count();

/// Throws the `Unsupported` error for a difference in fields that cannot be tracked.
[[noreturn]] void refuse_fields();

}  // namespace tavix::compare
