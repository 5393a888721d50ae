#pragma once

#include <vector>

#include "xml/document.hpp"

/// What recording and resolving a change of run or paragraph properties have in common.
namespace tavix::revisions {

/// The children of a `w:pPr` that no `w:pPrChange` covers: the properties of the mark and of the section.
/// None for any other element.
std::vector<NodeId> retained_properties(const Document& doc, NodeId properties);

/// Removes the properties `old`, whose `retained_properties` move to the end of `fresh`.
void supersede(Document& doc, NodeId old, NodeId fresh);

/// Throws the `Unsupported` error for properties that hold a revision besides the one at hand.
[[noreturn]] void throw_nested_history();

}  // namespace tavix::revisions
