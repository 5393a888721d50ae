#pragma once

#include <string>
#include <string_view>

#include "package/package.hpp"
#include "schema/report.hpp"

namespace tavix::package_schema {

/// Checks a whole package for a target version: against the part catalogue, and then each XML part that
/// passes by the analysis of its tree. It changes nothing, but leaves those parts loaded.
///
/// What is wrong with the package is an issue or a gap. Only an unknown target and a related part without a
/// content type are `Invalid`.
schema::Report validate(PackageData& data, std::string_view target);

/// The JSON text of `validate`, for a package that is not locked yet.
std::string validate_package(const Package& package, std::string_view target);

}  // namespace tavix::package_schema
