#pragma once

#include "schema/compatibility.hpp"
#include "schema/report.hpp"

namespace tavix::xsd {

/// Compiles this thread's validator unless it has one. Call it before locking what you will validate: libxml2
/// reads the files through a process-wide hook, and the one that lxml installs waits for the interpreter
/// lock, whose holder may be waiting for yours. A refusal is left for `validate` to report.
void prepare();

/// Validates a tree against the bundled XSD files, and then by itself each extension element that stands
/// where the standard schemas do not provide for it. Adds the issues, the gaps and the number of validated
/// roots to `report`. Throws what `Validator` throws.
void validate(schema::Compatibility& tree, schema::Report& report);

}  // namespace tavix::xsd
