#pragma once

#include <string>

#include "xml/document.hpp"

namespace tavix::xml {

/// One node as JSON text: its place, its content and, for an element, its names and bindings.
std::string describe(const Document& doc, NodeId id);

}  // namespace tavix::xml
