#include "footnotes/footnotes.hpp"

#include "module/bindings/components.hpp"
#include "module/bindings/declare.hpp"

namespace tavix::py {

Exports footnotes_exports() {
  using footnotes::Footnote;
  using footnotes::Footnotes;

  const std::initializer_list<Member> collection = {
      constructor<"NativeFootnotes(package)", construct<Footnotes, Package>>(),
      method<"items($self)", &Footnotes::items>(),
      method<"get($self, ident)", &Footnotes::get>(),
      method<"create($self, blocks)", &Footnotes::create, Gil::held,
             "A new note holding `blocks`, opened by an empty paragraph when the first block is not one.">(),
      method<"add($self, span, blocks)", &Footnotes::add, Gil::held,
             "A new note whose reference mark follows `span`'s text.">(),
  };
  const std::initializer_list<Member> note = {
      getter<"xml", &Footnote::xml>(),
      getter<"element_id", &Footnote::node_id>(),
      getter<"id", &Footnote::id>(),
      getter<"text", &Footnote::text>(),
      method<"reference($self)", &Footnote::reference, Gil::held,
             "A detached run carrying this note's reference mark.">(),
      method<"delete($self)", &Footnote::delete_, Gil::held,
             "Remove the note and every run referencing it; returns the number of references removed.">(),
  };
  return {.classes = {Class::of<Footnotes>("NativeFootnotes", collection),
                      Class::of<Footnote>("NativeFootnote", note)}};
}

}  // namespace tavix::py
