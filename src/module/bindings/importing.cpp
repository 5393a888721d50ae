#include "importing/import_content.hpp"
#include "module/bindings/components.hpp"
#include "module/bindings/declare.hpp"

namespace tavix::py {

template <>
struct Convert<importing::Block> {
  static importing::Block from(Argument argument) {
    if (!PyTuple_Check(argument.object)) argument.refuse("a tuple (Xml, int)");
    if (const Py_ssize_t size = PyTuple_GET_SIZE(argument.object); size != 2) {
      raise(PyExc_ValueError,
            fmt::format("argument '{}': expected a tuple of 2 items, not {}", argument.name, size));
    }
    return {Convert<Xml>::from(argument.part(PyTuple_GET_ITEM(argument.object, 0))),
            Convert<NodeId>::from(argument.part(PyTuple_GET_ITEM(argument.object, 1)))};
  }
};

Exports importing_exports() {
  return {.functions = {
              function<"import_content(source, elements, destination, parent, parent_id, index=None)",
                       importing::import_content, Gil::released>(),
          }};
}

}  // namespace tavix::py
