#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "xml/bindings.hpp"
#include "xml/node_id.hpp"

namespace tavix::xml {

class Document;

/// The bindings that an element with bindings `own` comes to have under an element with bindings `outer`:
/// its own, and those of `outer` whose prefixes it lacks.
using Inherit = std::function<Bindings(const Bindings& own, const Bindings& outer)>;

/// The namespace-context bytes that copies of those subtrees of `source` hold once they stand under an
/// element whose bindings are `outer`, each element taking those of its new parent that it lacks, as an
/// import makes them do. Without `outer`, at the top level, the copies keep their own bindings. Requires
/// subtrees no deeper than a tree may be.
std::size_t inherited_context_size(const Document& source, std::span<const NodeId> ids, const Bindings* outer,
                                   const Inherit& inherit);

/// The same, with lists made for this reckoning alone.
std::size_t inherited_context_size(const Document& source, std::span<const NodeId> ids,
                                   const Bindings* outer);

}  // namespace tavix::xml
