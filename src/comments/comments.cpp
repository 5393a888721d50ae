#include "comments/comments.hpp"

#include "comments/anchors.hpp"
#include "comments/roots.hpp"
#include "definitions/parts.hpp"
#include "platform/containers.hpp"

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
  std::optional<Comment> found = find_only(
      items(), [&](const Comment& comment) { return comment.id() == ident; },
      [] { return Error::invalid("Ambiguous comment ID"); });
  if (!found) throw Error::missing("{}", ident);
  return *std::move(found);
}

}  // namespace tavix::comments
