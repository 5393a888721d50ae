#pragma once

#include <cstddef>
#include <span>

#include "xml/bindings.hpp"
#include "xml/node_id.hpp"

namespace tavix::xml {

class Document;

/// The namespace-context bytes that copies of those subtrees of `source` hold once they stand under an
/// element whose bindings are `outer`, each element taking those of its new parent that it lacks, as an
/// import makes them do. Without `outer`, at the top level, the copies keep their own bindings.
std::size_t inherited_context_size(const Document& source, std::span<const NodeId> ids,
                                   const Bindings* outer);

}  // namespace tavix::xml
