#include "module/bindings/components.hpp"
#include "module/bindings/declare.hpp"
#include "revisions/formatting.hpp"
#include "revisions/inspection.hpp"
#include "revisions/replacement.hpp"
#include "revisions/resolution.hpp"

namespace tavix::py {

/// True to accept, False to reject.
template <>
struct Convert<revisions::Verdict> {
  static revisions::Verdict from(Argument argument) {
    return Convert<bool>::from(argument) ? revisions::Verdict::accept : revisions::Verdict::reject;
  }
};

Exports revisions_exports() {
  const std::initializer_list<PyMethodDef> functions = {
      function<"revision_ids(story)", revisions::ids, Gil::released>(),
      function<"revision_info(xml, id)", revisions::info>(),
      function<"revision_properties(xml, id)", revisions::properties>(),
      function<"revision_apply(xml, id, accept)", revisions::apply, Gil::released>(),
      function<"revisions_apply(story, accept)", revisions::apply_all, Gil::released>(),
      function<"revisions_replace(story, span, text, author, date=None)", revisions::replace,
               Gil::released>(),
      function<"revisions_format(story, target, properties, author, date=None)", revisions::format_xml,
               Gil::released>(),
  };
  return {.functions = functions};
}

}  // namespace tavix::py
