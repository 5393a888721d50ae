#pragma once

#include <cstddef>
#include <vector>

#include "platform/bytes.hpp"
#include "xml/document.hpp"

/// A fragment is any sequence of elements, text, comments and processing instructions, read with the bindings
/// in scope at its destination. Both functions return its top nodes; a refusal changes nothing.
namespace tavix::xml {

std::vector<NodeId> insert_fragment(Document& doc, NodeId parent, std::size_t index, ByteView fragment);

/// Frees `id` and puts the fragment in its place.
std::vector<NodeId> replace_with_fragment(Document& doc, NodeId id, ByteView fragment);

}  // namespace tavix::xml
