#pragma once

#include <cstddef>

#include "text/replacement.hpp"

namespace tavix::compare {

/// Copies of the runs that show a range of the paragraph at the root of `paragraph`, with the markers among
/// them, fit to go into a tracked insertion. A bookmark comes along only with both its ends. The runs of
/// `paragraph` are split at the two offsets.
text::Line cut(Document& paragraph, std::size_t start, std::size_t end, text::InField in_field);

}  // namespace tavix::compare
