#pragma once

#include <vector>

#include "module/bindings/class.hpp"

namespace tavix::py {

/// What one component offers to Python.
struct Exports {
  std::vector<Class> classes;
  std::vector<PyMethodDef> functions;
};

Exports xml_exports();
Exports schema_exports();
Exports package_exports();
Exports package_schema_exports();
Exports text_exports();
Exports analysis_exports();
Exports revisions_exports();
Exports links_exports();
Exports tables_exports();
Exports compare_exports();
Exports definitions_exports();
Exports properties_exports();
Exports importing_exports();
Exports comments_exports();
Exports footnotes_exports();

}  // namespace tavix::py
