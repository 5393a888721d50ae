#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "text/selection.hpp"

namespace tavix::text {

/// One line of new text, as documents whose roots are the nodes to insert. An empty line has none.
using Line = std::vector<Document>;

/// The plan of a replacement, tracked or not.
struct Replacement {
  Parts parts;
  std::vector<Line> lines;  ///< Never empty.
};

/// Plans the replacement of a range of a story by `text`, whose newlines are paragraph boundaries. The new
/// runs take their formatting from the start of the range.
Replacement prepare_replacement(const Document& doc, NodeId story, std::size_t start, std::size_t end,
                                std::string_view text);

/// Carries out a plan, untracked, in the unchanged tree it was made for.
void carry_out(Document& doc, const Replacement& plan);

}  // namespace tavix::text
