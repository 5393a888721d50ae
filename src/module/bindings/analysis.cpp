#include "analysis/analyze.hpp"
#include "module/bindings/components.hpp"
#include "module/bindings/declare.hpp"

namespace tavix::py {

Exports analysis_exports() {
  const std::initializer_list<PyMethodDef> functions = {
      function<R"(analyze(xml, target="Microsoft365", dependencies=None, relationships=None, )"
               "complete_dependencies=False)",
               analysis::analyze, Gil::released>(),
  };
  return {.functions = functions};
}

}  // namespace tavix::py
