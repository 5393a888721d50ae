#include "module/bindings/components.hpp"
#include "module/bindings/declare.hpp"
#include "text/paragraph_edits.hpp"
#include "text/story.hpp"

namespace tavix::py {
namespace {

using text::Range;
using text::Story;
using text::View;

/// Refuses an unknown view before the tree is read.
Story new_story(Xml xml, NodeId element, std::string_view view) {
  if (view != "current" && view != "original") throw Error::invalid("view must be current or original");
  return Story::of(std::move(xml), element, view == "current" ? View::current : View::original);
}

std::string_view view_name(const Story& story) {
  return story.view == View::current ? "current" : "original";
}

}  // namespace

Exports text_exports() {
  const std::initializer_list<Member> story = {
      constructor<R"(NativeStory(xml, element, view="current"))", new_story>(),
      getter<"xml", &Story::xml>(),
      getter<"element_id", &Story::element>(),
      getter<"view", view_name>(),
      getter<"text", &Story::text, Gil::released>(),
      method<"range($self, start, end)", &Story::range>(),
      method<"find($self, literal, start=0)", &Story::find, Gil::released>(),
      method<"position($self, marker_id)", &Story::position>(),
  };
  const std::initializer_list<Member> range = {
      constructor<"NativeRange(story, start, end)", &Story::range>(),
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
