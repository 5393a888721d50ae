#include "module/bindings/components.hpp"
#include "module/bindings/declare.hpp"
#include "package_schema/declared.hpp"
#include "package_schema/stories.hpp"
#include "package_schema/validate.hpp"

namespace tavix::py {

Exports package_schema_exports() {
  using namespace package_schema;
  return {
      .functions = {
          function<"declared_part(package, name, create=False)", declared_part>(),
          function<"add_declared_part(package, name)", add_declared_part>(),
          function<"package_stories(package)", package_stories>(),
          function<R"(validate_package(package, target="Microsoft365"))", validate_package, Gil::released>(),
      }};
}

}  // namespace tavix::py
