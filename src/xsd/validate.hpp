#pragma once

#include "schema/compatibility.hpp"
#include "schema/report.hpp"

namespace tavix::xsd {

/// Validates a tree against the bundled XSD files, and then by itself each extension element that stands
/// where the standard schemas do not provide for it. Adds the issues, the gaps and the number of validated
/// roots to `report`. Throws what `Validator` throws, and `Invalid` for a tree too large to serialise.
void validate(schema::Compatibility& tree, schema::Report& report);

}  // namespace tavix::xsd
