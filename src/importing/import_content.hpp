#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "importing/request.hpp"
#include "package/package.hpp"
#include "xml/xml.hpp"

namespace tavix::importing {

/// Copies paragraphs and tables of `source` into a body, header, footer or cell of another package, with the
/// styles, numbering, images, hyperlinks and bookmarks that they need. Returns the copies in the order of
/// `blocks`. They go to `index`, else before the container's section properties, else to its end.
///
/// Whatever could clash in the destination gets a new id or name. Content that depends on anything else, such
/// as a comment, a note, a field or a tracked change, is `Unsupported`.
///
/// The source never changes, and the destination only once all the content has been accepted. Should writing
/// then fail, definitions and images may stay behind, but the blocks arrive last, and all or none.
/// The revision of a tree rises by one for each block or definition that it receives.
std::vector<NodeId> import_content(const Package& source, const std::vector<Block>& blocks,
                                   const Package& destination, const Xml& parent, NodeId parent_id,
                                   std::optional<std::size_t> index);

}  // namespace tavix::importing
