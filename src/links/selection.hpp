#pragma once

#include "text/story.hpp"

namespace tavix::links {

/// Validates `span` as text of `story` that is to be enclosed. It may come from any story of the same tree,
/// as long as its paragraph lies in this one. The result holds for as long as `span` is not stale.
text::Selection selection(const text::Story& story, const text::Range& span, text::Leniency leniency);

}  // namespace tavix::links
