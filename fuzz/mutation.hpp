#pragma once

#include <string>
#include <vector>

#include "choices.hpp"
#include "xml/document.hpp"

/// Random changes to a tree. Most leave markup that a word processor could have written, so that it gets past
/// the first checks, and some do not. Each throws `Error` when the change that it chose cannot be made.
namespace tavix::fuzz {

/// The elements at or below `scope`.
std::vector<NodeId> elements_in(const Document& doc, NodeId scope);

/// Up to a few words, with all that is special in the text of a story: breaks, tabs, wide characters.
std::string some_text(Choices& choices);

/// Makes one change at or below `scope`.
void mutate(Document& doc, NodeId scope, Choices& choices);

/// Copies some neighbouring elements from below `donor_scope` to below `scope`, as a rule under a parent with
/// the name of their own. `donor` may be `doc`.
void graft(Document& doc, NodeId scope, const Document& donor, NodeId donor_scope, Choices& choices);

}  // namespace tavix::fuzz
