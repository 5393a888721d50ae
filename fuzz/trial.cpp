#include "trial.hpp"

#include <algorithm>
#include <cstdlib>

#include "laws.hpp"
#include "mutation.hpp"
#include "package_schema/stories.hpp"
#include "package_schema/validate.hpp"
#include "platform/containers.hpp"
#include "platform/unicode.hpp"
#include "text/rows.hpp"
#include "text/word.hpp"

namespace tavix::fuzz {
namespace {

std::string without_objects(std::string text) {
  for (std::size_t at = 0; (at = text.find(text::object_character, at)) != std::string::npos;) {
    text.erase(at, text::object_character.size());
  }
  return text;
}

/// The schema lets earlier run properties repeat a property, but not the current ones that a rejection makes
/// of them.
bool repeats_an_earlier_property(const Document& doc) {
  for (const NodeId change : text::descendants_named(doc, doc.root(), "rPrChange")) {
    for (const NodeId snapshot : doc.element_children(change)) {
      StringSet seen;
      for (const NodeId property : doc.element_children(snapshot)) {
        if (!seen.emplace(doc.element(property).name.local()).second) return true;
      }
    }
  }
  return false;
}

}  // namespace

text::Story Trial::some_story() {
  text::Story story = main_story(package);
  if (choices.one_in(6)) {
    const auto [part, root] = choices.pick(package_schema::package_stories(package));
    story = text::Story::of(part.xml(), root);
  }
  if (choices.one_in(5)) story.element = some(story, choices.pick({"p", "p", "tc"}));
  return story;
}

text::Range Trial::some_range(const text::Story& story) {
  const std::size_t length = unicode::length(story.text());
  const std::size_t start = choices.up_to(length);
  const std::size_t longest = std::min(length - start, choices.pick<std::size_t>({2, 8, 24, length}));
  return story.range(start, start + choices.up_to(longest));
}

NodeId Trial::some(const text::Story& story, std::string_view local) {
  const xml::XmlRead doc = story.xml.read();
  std::vector<NodeId> candidates = elements_in(*doc, story.element);
  std::erase_if(candidates, [&](NodeId id) { return text::name(*doc, id) != local; });
  return choices.pick(candidates);
}

text::Story main_story(const Package& package) {
  const Xml xml = package.main_xml();
  return text::Story::of(xml, xml.root());
}

void trace(std::string_view caption, const Package& package) {
  static const bool tracing = std::getenv("TAVIX_FUZZ_TRACE") != nullptr;
  if (tracing) fmt::print(stderr, "{}: {}\n", caption, package.main_xml().read()->serialize());
}

std::string shown(const text::Story& story, text::View view) {
  return text::Story{story.xml, story.element, view}.text();
}

std::string paragraph_text(const text::Story& story) {
  std::string out;
  text::scan_rows(*story.xml.read(), story.element, story.view, text::Detail::text,
                  [&](const text::Row& row) {
                    if (row.paragraph) out += row.projection.text + '\n';
                    return true;
                  });
  return out;
}

void require_same_text(const std::string& actual, const std::string& expected, std::string_view law) {
  require_equal(without_objects(actual), without_objects(expected), law);
}

void require_still_valid(const Package& before, const Package& after) {
  const auto validate = [](PackageData& data) { return package_schema::validate(data, "Microsoft365"); };
  const schema::Report report = after.lock(validate);
  if (report.issues.empty() || !before.lock(validate).issues.empty()) return;
  for (const auto& [part, root] : package_schema::package_stories(before)) {
    if (repeats_an_earlier_property(*part.xml().read())) return;
  }
  broken("a valid package stays valid", report.json());
}

}  // namespace tavix::fuzz
