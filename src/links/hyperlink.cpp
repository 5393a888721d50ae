// The members of one `Hyperlink`.

#include <algorithm>
#include <cstdint>

#include "links/hyperlinks.hpp"
#include "links/targets.hpp"
#include "text/checks.hpp"
#include "text/word.hpp"

namespace tavix::links {
namespace {

/// The name of the part that an internal target leads to, with the target's fragment.
std::string resolved(const Hyperlinks& links, std::string_view target) {
  const std::string_view fragment = target.substr(std::min(target.find('#'), target.size()));
  return links.package.relationship_target(links.owner(), target).append(fragment);
}

/// Whether `old` is an external relationship that its one link may point elsewhere.
bool is_private(const Hyperlinks& links, const std::optional<Relationship>& old) {
  return old && old->is_external() && package::is_hyperlink_type(old->type) && links.references(old->id) == 1;
}

/// The id of a relationship to an external target: one that exists, else `old` retargeted, else a new one.
std::string relationship_to(const Hyperlinks& links, std::string_view source, std::string_view target,
                            const std::optional<Relationship>& old) {
  if (links.find_external(source, target) || !is_private(links, old)) {
    return links.external_relationship(source, target);
  }
  links.package.lock([&](PackageData& data) {
    data.replace_relationship(source, old->id, package::hyperlink_type, target, TargetMode::external);
  });
  return old->id;
}

void check_unwrapping(const Document& doc, NodeId story, NodeId link) {
  text::inside(doc, story, link);
  const std::optional<NodeId> parent = doc.parent(link);
  if (!parent || !doc.is(*parent, ns::w, "p")) {
    throw Error::unsupported("Only direct paragraph hyperlinks can be unwrapped");
  }
  text::context(doc, *parent);
}

void unwrap(const text::Story& story, NodeId link) {
  const std::uint64_t checked = [&] {
    const xml::XmlRead doc = story.xml.read();
    check_unwrapping(*doc, story.element, link);
    return doc.revision();
  }();
  story.xml.transact([&](xml::Transaction& transaction) {
    Document& doc = transaction.document();
    if (transaction.revision() != checked) check_unwrapping(doc, story.element, link);
    const auto [paragraph, index] = doc.position(link);
    doc.move_nodes(doc.children(link), *paragraph, index);
    doc.remove(link);
  });
}

}  // namespace

std::optional<std::string> Hyperlink::anchor() const { return xml().attribute(node, ns::w, "anchor"); }

std::string Hyperlink::text() const {
  return text::paragraph(*xml().read(), node, links.story.view, text::Detail::text).text;
}

std::optional<std::string> Hyperlink::target() const {
  if (const std::optional<Relationship> related = relationship()) {
    if (!package::is_hyperlink_type(related->type)) {
      throw Error::invalid("Hyperlink ID references a different relationship type");
    }
    return related->is_external() ? related->target : resolved(links, related->target);
  }
  if (xml().attribute(node, ns::r, "id")) throw Error::missing("Hyperlink relationship is missing");
  if (const std::optional<std::string> name = anchor()) return "#" + *name;
  return std::nullopt;
}

void Hyperlink::set_target(std::string_view target) const {
  links.story.check_writable();
  check_target(target);
  const std::string source = links.owner();
  const std::optional<Relationship> old = relationship();
  if (const auto name = anchor_of(target)) {
    xml().edit([&](Document& doc) { set_anchor(doc, node, *name); });
  } else {
    check_relationship_prefix(*xml().read(), node);
    const std::string id = relationship_to(links, source, target, old);
    xml().edit([&](Document& doc) { set_relationship_id(doc, node, id); });
  }
  links.release(source, old);
}

void Hyperlink::remove() const {
  links.story.check_writable();
  const std::string source = links.owner();
  const std::optional<Relationship> old = relationship();
  unwrap(links.story, node);
  links.release(source, old);
}

std::optional<Relationship> Hyperlink::relationship() const {
  const std::optional<std::string> id = xml().attribute(node, ns::r, "id");
  if (!id) return std::nullopt;
  const std::string source = links.owner();
  return links.package.lock([&](const PackageData& data) {
    const Relationship* found = data.find_relationship(source, *id);
    return found == nullptr ? std::nullopt : std::optional(*found);
  });
}

}  // namespace tavix::links
