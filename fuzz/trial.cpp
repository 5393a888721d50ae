#include "trial.hpp"

#include <algorithm>

#include "mutation.hpp"
#include "package_schema/stories.hpp"
#include "platform/unicode.hpp"
#include "text/word.hpp"

namespace tavix::fuzz {

text::Story Trial::some_story() {
  text::Story story = main_story(package);
  if (choices.one_in(6)) {
    const auto [part, root] = choices.pick(package_schema::package_stories(package));
    story = text::Story::new_native(part.xml(), root);
  }
  if (choices.one_in(5)) story.element = some(story, choices.pick({"p", "p", "tc"}));
  return story;
}

text::Range Trial::some_range(const text::Story& story) {
  const std::size_t length = unicode::length(story.text_native());
  const std::size_t start = choices.up_to(length);
  const std::size_t longest = std::min(length - start, choices.pick<std::size_t>({2, 8, 24, length}));
  return story.range_native(start, start + choices.up_to(longest));
}

NodeId Trial::some(const text::Story& story, std::string_view local) {
  const xml::XmlRead doc = story.xml.read();
  std::vector<NodeId> candidates = elements_in(*doc, story.element);
  std::erase_if(candidates, [&](NodeId id) { return text::name(*doc, id) != local; });
  return choices.pick(candidates);
}

text::Story main_story(const Package& package) {
  const Xml xml = package.main_xml();
  return text::Story::new_native(xml, xml.root());
}

std::string shown(const text::Story& story, text::View view) {
  return text::Story{story.xml, story.element, view}.text_native();
}

}  // namespace tavix::fuzz
