#pragma once

#include <span>

#include "compare/plan.hpp"
#include "revisions/metadata.hpp"

namespace tavix::compare {

/// Tracks what still differs in a region that already shows the revised text: the formatting of paragraphs
/// and of kept runs, and the instructions of fields. Refuses the other differences between the paragraphs.
///
/// `revised` holds a private copy of each new paragraph as a document's root, with its links expanded.
void pair_properties(const Context& context, const Region& region, std::span<Document> revised,
                     revisions::Metadata& metadata);

}  // namespace tavix::compare
