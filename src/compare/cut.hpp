#pragma once

#include <cstddef>

#include "text/replacement.hpp"

namespace tavix::compare {

/// Copies of the runs that show a range of a paragraph, with the markers among them, fit to go into a tracked
/// insertion. A bookmark comes along only with both its ends. Splits the runs at the two offsets.
text::Line cut(Document& doc, NodeId paragraph, std::size_t start, std::size_t end, text::InField in_field);

}  // namespace tavix::compare
