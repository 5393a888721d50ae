#include "comments/comments.hpp"

#include "comments/anchors.hpp"
#include "comments/roots.hpp"
#include "definitions/parts.hpp"
#include "platform/containers.hpp"
#include "text/word.hpp"
#include "xml/cache.hpp"
#include "xml/records.hpp"

namespace tavix::comments {

std::int64_t Comment::id() const { return comment_id(*xml.read(), node_id); }

std::optional<std::string> Comment::author() const { return xml.attribute(node_id, ns::w, "author"); }

std::string Comment::text() const { return text::Story::of(xml, node_id).text(); }

text::Range Comment::range() const {
  const std::int64_t ident = id();
  const Xml main = package.main_xml();
  const Anchors anchors = find_anchors(*main.read(), ident);
  return text::Story::of(main, main.root()).range_between(anchors.start, [&] { return anchors.end; });
}

std::vector<Comment> Comments::items() const {
  return definitions::handles_in<Comment>(package, part_type(Kind::comments), "comment");
}

Comment Comments::get(std::int64_t ident) const {
  const std::optional<Xml> part = definitions::part_xml(package, part_type(Kind::comments));
  if (!part) throw Error::missing("{}", ident);
  const xml::XmlRead doc = part->read();
  const auto ambiguous = [] { return Error::invalid("Ambiguous comment ID"); };
  const auto walk = [&] {
    return find_only(
        text::children_named(*doc, doc->root(), "comment"),
        [&](NodeId comment) { return comment_id(*doc, comment) == ident; }, ambiguous);
  };
  const auto use = [&](const PartIndex& index) -> std::optional<NodeId> {
    std::vector<NodeId> matches = index.comments_with_id(ident);
    std::vector<NodeId> unreadable = index.comments_without_id();
    // In the order of the part, the first comment whose id is unreadable or that matches a second time fails.
    if (!unreadable.empty()) {
      xml::sort_records(*doc, matches);
      xml::sort_records(*doc, unreadable);
      const bool ambiguous_first =
          matches.size() > 1 && doc->position(matches[1]).index < doc->position(unreadable.front()).index;
      if (!ambiguous_first) throw Error::invalid("Invalid comment ID");
    }
    if (matches.size() > 1) throw ambiguous();
    return matches.empty() ? std::nullopt : std::optional(matches.front());
  };
  const std::optional<NodeId> found =
      xml::walks_then_consult<PartIndex>(*doc, doc->children(doc->root()).size(), walk, use, Kind::comments);
  if (!found) throw Error::missing("{}", ident);
  return {package, *part, *found};
}

}  // namespace tavix::comments
