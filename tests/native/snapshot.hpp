#pragma once

#include <fmt/core.h>

#include <cstddef>
#include <string>

#include "checks.hpp"
#include "xml/describe.hpp"
#include "xml/document.hpp"

namespace tavix::test {

/// All that can be seen of a document: its markup, and the id, place and bindings of every node.
/// Checks on the way that the namespace-context total kept by the edits is the sum over its elements.
inline std::string snapshot(const Document& doc) {
  std::string text = fmt::format("{} in {} slots:", doc.serialize(), doc.slot_count());
  std::size_t context = 0;
  for (std::size_t slot = 0; slot < doc.slot_count(); ++slot) {
    const auto id = static_cast<NodeId>(slot);
    if (doc.find(id) != nullptr) text += xml::describe(doc, id);
    if (const xml::Element* element = doc.find_element(id)) context += element->namespaces.context_size();
  }
  check_equal(fmt::format("context {}", doc.context_size()), fmt::format("context {}", context));
  return text;
}

}  // namespace tavix::test
