#include "links/hyperlinks.hpp"

#include <algorithm>
#include <ranges>
#include <span>
#include <utility>

#include "links/selection.hpp"
#include "links/targets.hpp"
#include "links/value_counts.hpp"
#include "text/isolate.hpp"
#include "text/word.hpp"
#include "xml/parser.hpp"

namespace tavix::links {
namespace {

Document empty_link() { return text::word_document("hyperlink"); }

/// An empty `w:hyperlink` to `target`. An external one finds or makes its relationship here, so whatever else
/// can be refused must have been.
Document shell(const Hyperlinks& links, std::string_view target, std::optional<std::string_view> part) {
  Document link = empty_link();
  if (const auto anchor = anchor_of(target)) {
    set_anchor(link, link.root(), *anchor);
  } else {
    set_relationship_id(link, link.root(), links.external_id(target, part));
  }
  return link;
}

/// An empty `w:hyperlink` that binds what the one to `target` will: an external one, the prefix of its
/// relationship id, which the runs that it takes in inherit. Its values are placeholders, which are not
/// refused.
Document trial_link(std::string_view target) {
  Document link = empty_link();
  if (!anchor_of(target)) set_relationship_id(link, link.root(), "rId");
  return link;
}

/// Moves the selected runs, and the markers among them, into a copy of `wrapper`.
NodeId wrap(Document& doc, const text::Selection& selected, const Document& wrapper) {
  const text::Isolated isolated = text::isolate(doc, selected);
  if (isolated.nodes.empty()) throw Error::unsupported("A hyperlink requires a range that holds a run");
  const std::size_t count = isolated.after_runs(doc) - isolated.start;
  const NodeId link = doc.import_at(wrapper, isolated.paragraph, isolated.start);
  doc.move_nodes(doc.children(isolated.paragraph).subspan(isolated.start + 1, count), link, 0);
  return link;
}

/// Throws what `wrap` would, limits of the tree included, having tried it on a copy of the paragraph: an
/// external target's relationship is added only once the link is known to fit.
void check_wrapping(const text::Range& span, const text::Selection& selected, std::string_view target) {
  const Document link = trial_link(target);
  const xml::XmlRead doc = span.read();
  text::try_on_copy(*doc, selected,
                    [&](Document& copy, const text::Selection& in_copy) { wrap(copy, in_copy, link); });
}

/// Refuses content that would take a link past the limits of a tree.
void check_content(std::span<const Document> children) {
  std::size_t count = 0;
  for (const Document& child : children) count += child.subtree_size(child.root(), 1);
  empty_link().capacity(count);
}

}  // namespace

std::vector<Hyperlink> Hyperlinks::items() const {
  owner();  // For its refusals.
  std::vector<Hyperlink> found;
  for (const NodeId id : text::descendants_named(*story.xml.read(), story.element, "hyperlink")) {
    found.push_back({*this, id});
  }
  return found;
}

Hyperlink Hyperlinks::add(const text::Range& span, std::string_view target) const {
  const text::Selection selected = selection(story, span, text::Leniency::strict);
  if (selected.empty()) throw Error::invalid("A hyperlink requires a nonempty text range");
  const std::string source = owner();
  check_target(target);
  anchor_of(target);  // For its refusal, which comes before those of the edit.
  check_wrapping(span, selected, target);
  const Document link = shell(*this, target, source);
  return {*this, span.edit([&](Document& doc) { return wrap(doc, selected, link); })};
}

Xml Hyperlinks::build(std::string_view target, const std::vector<Bytes>& children,
                      std::optional<std::string_view> part) const {
  const std::vector<Document> parsed = xml::parse_all(children);
  check_content(parsed);

  Document link = shell(*this, target, part);
  for (const Document& child : parsed) link.import(child, link.root());
  return Xml::from_document(std::move(link));
}

std::string Hyperlinks::external_id(std::string_view target, std::optional<std::string_view> part) const {
  check_target(target);
  return external_relationship(part ? package.resolve_part(*part) : owner(), target);
}

std::string Hyperlinks::owner() const {
  std::string name = package.owner(story.xml);
  if (part_uri && package.resolve_part(*part_uri) != name) {
    throw Error::invalid("Story does not belong to the claimed package part");
  }
  return name;
}

std::optional<std::string> Hyperlinks::find_external(std::string_view source, std::string_view target) const {
  return package.lock([&](const PackageData& data) -> std::optional<std::string> {
    for (const Relationship* each : data.external_relationships(source, target)) {
      if (package::is_hyperlink_type(each->type)) return each->id;
    }
    return std::nullopt;
  });
}

std::string Hyperlinks::external_relationship(std::string_view source, std::string_view target) const {
  if (const auto id = find_external(source, target)) return *id;
  return package.lock([&](PackageData& data) {
    return data.add_relationship(source, package::hyperlink_type, target, TargetMode::external);
  });
}

std::size_t Hyperlinks::references(std::string_view id) const {
  return elements_with_value(*story.xml.read(), id);
}

void Hyperlinks::release(std::string_view source, const std::optional<Relationship>& relationship) const {
  if (relationship && package::is_hyperlink_type(relationship->type) && references(relationship->id) == 0) {
    package.remove_relationship(source, relationship->id);
  }
}

}  // namespace tavix::links
