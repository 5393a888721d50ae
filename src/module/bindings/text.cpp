#include "module/bindings/components.hpp"
#include "module/bindings/declare.hpp"
#include "text/paragraph_edits.hpp"
#include "text/story.hpp"

namespace tavix::py {

Exports text_exports() {
  using text::Range;
  using text::Story;

  const std::initializer_list<Member> story = {
      constructor<R"(NativeStory(xml, element, view="current"))", &Story::with_view_name>(),
      getter<"xml", &Story::xml>(),
      getter<"element_id", &Story::element>(),
      getter<"view", &Story::view_name>(),
      getter<"text", &Story::text_native, Gil::released>(),
      method<"range($self, start, end)", &Story::range_native>(),
      method<"find($self, literal, start=0)", &Story::find, Gil::released>(),
      method<"position($self, marker_id)", &Story::position_native>(),
  };
  const std::initializer_list<Member> range = {
      constructor<"NativeRange(story, start, end)", &Story::range_native>(),
      getter<"start", &Range::start>(),
      getter<"end", &Range::end>(),
      getter<"story", &Range::story>(),
      getter<"text", &Range::text, Gil::released>(),
      getter<"paragraph_id", &Range::paragraph_id>(),
      method<"replace($self, text)", &Range::replace, Gil::released>(),
  };
  return {
      .classes = {Class::of<Story>("NativeStory", story), Class::of<Range>("NativeRange", range)},
      .functions = {function<"split(xml, paragraph, offset)", text::split>(),
                    function<"join_pair(xml, first, second)", text::join_pair>()},
  };
}

}  // namespace tavix::py
