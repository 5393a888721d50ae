#include "importing/identifiers.hpp"

#include "definitions/markup.hpp"
#include "definitions/parts.hpp"
#include "images/drawing_ids.hpp"
#include "package_schema/stories.hpp"
#include "platform/unicode.hpp"
#include "text/word.hpp"

namespace tavix::importing {
namespace {

using text::word_attribute;

void take_from_styles(Identifiers& used, const Document& doc) {
  for (const NodeId style : text::children_named(doc, doc.root(), "style")) {
    used.style_ids.take(word_attribute(doc, style, "styleId"));
    if (const std::optional<NodeId> name = text::unique_child(doc, style, "name")) {
      used.style_names.take(word_attribute(doc, *name, "val"));
    }
  }
}

void take_from_story(Identifiers& used, const Document& doc, NodeId story) {
  for (const NodeId id : doc.descendants(story)) {
    const xml::Element& element = doc.element(id);
    const bool starts_bookmark = element.name.is(ns::w, "bookmarkStart");
    if (starts_bookmark) used.bookmark_names.take(element.attribute(ns::w, "name"));
    if (starts_bookmark || element.name.is(ns::w, "bookmarkEnd")) {
      used.bookmarks.take(element.attribute(ns::w, "id"));
    }
    if (has_drawing_id(element)) used.drawings.take(element.attribute(ns::none, "id"));
    if (const auto paragraph_id = element.attribute(ns::w14, "paraId")) used.paragraphs.take(paragraph_id);
  }
}

void take_from_numbering(Identifiers& used, const Document& doc) {
  for (const NodeId id : doc.descendants(doc.root())) {
    const auto take = [&](std::string_view element, std::string_view attribute, IdSpace& space) {
      if (!doc.is(id, ns::w, element)) return;
      if (const auto value = word_attribute(doc, id, attribute)) space.take(value);
    };
    take("num", "numId", used.nums);
    take("abstractNum", "abstractNumId", used.abstract_nums);
    take("num", "durableId", used.durables);
    take("nsid", "val", used.nsids);
  }
}

/// Pictures that were handed out have the ids below the package's counter, even if no story shows them yet.
std::int64_t first_drawing_id(const PackageData& destination) {
  return static_cast<std::int64_t>(images::first_untaken_drawing_id(destination));
}

}  // namespace

std::int64_t integer(std::optional<std::string_view> text, Radix radix) {
  if (!text) throw Error::invalid("Missing imported identifier");
  const std::optional<std::int64_t> value = parse_integer<std::int64_t>(*text, static_cast<int>(radix));
  if (!value) throw Error::invalid("Invalid imported identifier");
  return *value;
}

std::string IdSpace::allocate() {
  last_ = ids_.draw();
  return radix_ == Radix::hexadecimal ? definitions::hexadecimal_id(*last_) : std::to_string(*last_);
}

void NameSet::take(std::optional<std::string_view> name) {
  if (name) names_.emplace(*name);
}

std::string NameSet::fresh(std::string_view base) {
  std::string name(base);
  if (names_.insert(name).second) return name;
  std::size_t& number = numbers_[numbered(base, 1)];
  do {
    name = numbered(base, ++number);
  } while (!names_.insert(name).second);
  return name;
}

std::string NameSet::numbered(std::string_view base, std::size_t number) const {
  const std::string suffix = fmt::format("_imported{}", number);
  return std::string(unicode::slice(base, 0, max_length_ - suffix.size())) + suffix;
}

Identifiers::Identifiers(PackageData& destination) : drawings(first_drawing_id(destination), Radix::decimal) {
  if (const std::optional<Xml> styles = definitions::part_xml(destination, definitions::styles_part)) {
    take_from_styles(*this, *styles->read());
  }
  for (const package_schema::StoryNode& story : package_schema::story_nodes(destination)) {
    take_from_story(*this, *destination.load_xml(story.uri).read(), story.id);
  }
  if (const std::optional<Xml> numbering = definitions::part_xml(destination, definitions::numbering_part)) {
    take_from_numbering(*this, *numbering->read());
  }
}

}  // namespace tavix::importing
