#include "compare/compare.hpp"

#include "module/bindings/components.hpp"
#include "module/bindings/declare.hpp"

namespace tavix::py {

Exports compare_exports() {
  return {.functions = {
              function<"compare(original, revised, author, date=None)", compare::compare, Gil::released>()}};
}

}  // namespace tavix::py
