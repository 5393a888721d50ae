#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "analysis/surroundings.hpp"
#include "schema/report.hpp"
#include "xml/xml.hpp"

namespace tavix::analysis {

/// Checks a tree for a target version: against the schema model, the rules of Markup Compatibility, the
/// semantic rules and the bundled XSD files. Whatever the tree holds is an issue or a gap, never an error.
///
/// Holds the shared lock of the tree and of each dependency meanwhile; a tree may appear more than once among
/// them. Throws what taking those locks throws, then `Invalid` for an unknown target, and what
/// `xsd::validate` throws.
schema::Report analyze_tree(const Xml& xml, std::string_view target, const Surroundings& surroundings);

/// The report of `analyze_tree` as JSON text.
std::string analyze(const Xml& xml, std::string_view target, std::optional<Dependencies> dependencies,
                    std::optional<Relationships> relationships, bool complete_dependencies);

}  // namespace tavix::analysis
