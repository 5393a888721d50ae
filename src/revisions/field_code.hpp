#pragma once

#include <span>
#include <vector>

#include "xml/document.hpp"

namespace tavix::revisions {

/// What has to go with `dropped`, inline revisions that are about to be removed with all they hold, so that
/// no field code is left outside a field: the instructions of each field that loses its begin character,
/// wherever they stand, less those that go anyway. A run that holds nothing else but its properties is named
/// in place of its instructions. Throws `Unsupported` when such an instruction stands anywhere but in a run
/// of an ordinary paragraph, directly or in a tracked change or hyperlink.
std::vector<NodeId> orphaned_code(const Document& doc, std::span<const NodeId> dropped);

}  // namespace tavix::revisions
