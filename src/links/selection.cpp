#include "links/selection.hpp"

#include "text/word.hpp"

namespace tavix::links {

text::Selection selection(const text::Story& story, const text::Range& span, text::Leniency leniency) {
  story.check_writable();
  const xml::XmlRead doc = span.read();
  span.story.check_writable();
  if (!span.story.xml.same_state(story.xml)) throw Error::invalid("Range belongs to another XML tree");

  const text::Selection selected = span.selection(*doc, leniency);
  text::inside(*doc, story.element, selected.paragraph);
  return selected;
}

}  // namespace tavix::links
