#pragma once

#include "compare/keys.hpp"
#include "compare/links.hpp"
#include "xml/document.hpp"

namespace tavix::compare {

/// The two sides of one comparison. "Old" always means the copy of the original, which becomes the result,
/// and "new" the revised document, which is only read.
struct Context {
  Document& copy;
  const Links& old_links;
  const Document& revised;
  const Links& new_links;
  Keys& keys;
};

}  // namespace tavix::compare
