#include "compare/compare.hpp"

#include <ranges>
#include <vector>

#include "compare/dependencies.hpp"
#include "compare/plan.hpp"
#include "compare/region.hpp"
#include "compare/settlement.hpp"
#include "text/revision_markup.hpp"
#include "text/word.hpp"

namespace tavix::compare {
namespace {

bool same_dependencies(const Package& original, const Package& revised, Keys& keys) {
  if (original.main_part() != revised.main_part()) return false;
  const auto read = [&](PackageData& package) { return dependencies(package, keys); };
  const Dependencies old = original.lock(read);
  return old == revised.lock(read);
}

void check_no_revisions(const Package& package) {
  const xml::XmlRead doc = package.main_xml().read();
  if (text::holds_revision(*doc, doc->root())) {
    throw Error::unsupported("Resolve existing revisions before comparing documents");
  }
}

NodeId body_of(const Document& doc) {
  const std::optional<NodeId> body = text::child(doc, doc.root(), "body");
  if (!body) throw Error::invalid("Expected a document body");
  return *body;
}

/// Refuses unless the documents differ in nothing but the content of their bodies.
void check_frames(const Context& context) {
  const Document& old = context.copy;
  const Document& new_ = context.revised;
  if (text::name(old, old.root()) != "document" || text::name(new_, new_.root()) != "document" ||
      context.keys.attrs(old, old.root()) != context.keys.attrs(new_, new_.root())) {
    throw Error::unsupported(
        "Changed document-root attributes or non-Transitional vocabulary are unsupported");
  }
  const NodeId old_body = body_of(old);
  const NodeId new_body = body_of(new_);
  if (std::ranges::distance(old.element_children(old.root())) > 1 ||
      std::ranges::distance(new_.element_children(new_.root())) > 1) {
    throw Error::unsupported("Extra document-root content is unsupported");
  }
  if (context.keys.attrs(old, old_body) != context.keys.attrs(new_, new_body)) {
    throw Error::unsupported("Changed body attributes are unsupported");
  }
}

void track_differences(const Context& context, std::string_view author,
                       std::optional<std::string_view> date) {
  check_frames(context);
  const std::vector<Region> regions = plan(context, body_of(context.copy), body_of(context.revised));
  revisions::Metadata metadata(context.copy, author, date);
  for (const Region& region : std::views::reverse(regions)) region_diff(context, region, metadata);
  settle_bookmarks(context.copy, metadata);
  settle_references(context, metadata);
  check_resolvable(context.copy);
}

}  // namespace

Package compare(const Package& original, const Package& revised, std::string_view author,
                std::optional<std::string_view> date) {
  Keys keys;
  if (!same_dependencies(original, revised, keys)) {
    throw Error::unsupported("Changed content or formatting dependencies are unsupported");
  }
  check_no_revisions(original);
  check_no_revisions(revised);
  const Links old_links = original.lock(hyperlinks);
  const Links new_links = revised.lock(hyperlinks);

  Package result = Package::from_bytes(original.to_bytes().view());
  const Xml copy = result.main_xml();
  const xml::XmlRead model = revised.main_xml().read();
  copy.edit(
      [&](Document& doc) { track_differences({doc, old_links, *model, new_links, keys}, author, date); });
  return result;
}

}  // namespace tavix::compare
