// A comment's place in its thread, and its resolution.

#include "comments/linkage.hpp"
#include "definitions/additions.hpp"

namespace tavix::comments {
namespace {

bool is_done(const Roots& roots, std::optional<NodeId> record) {
  return record &&
         is_one_of(roots.attribute(Kind::extended, *record, "done").value_or(""), {"1", "on", "true"});
}

/// Adds the `w15:commentEx` of a comment that has none, and the key and the part that it needs.
definitions::Additions::Added add_extended_record(PackageData& data, Roots& roots, const Comment& comment) {
  std::string key = linkage_key(roots, comment);
  const bool lacks_key = key.empty();
  if (lacks_key) {
    check_key_can_be_added(roots, "Comment");
    key = roots.linkage_ids().paragraph.draw();
    comment.xml.check_editable();
  }
  definitions::Additions additions(data);
  additions.plan(part_type(Kind::extended), new_record(Kind::extended, {{"paraId", key}}));
  if (lacks_key) give_key(comment, key);
  return additions.write().front();
}

void set_done(const Xml& part, NodeId record, bool value) {
  part.edit([&](Document& doc) { doc.set_attribute_ns(record, ns::w15, "done", value ? "1" : "0", "w15"); });
}

}  // namespace

std::optional<Comment> Comment::parent() const {
  Roots roots(package);
  return parent_of(roots, *this);
}

std::vector<Comment> Comment::replies() const {
  const std::string key = key_of(*xml.read(), node_id);
  Roots roots(package);
  Index reply_keys;
  for (const NodeId record : roots.records(Kind::extended, "paraIdParent", key)) {
    reply_keys.add(roots.attribute(Kind::extended, record, "paraId").value_or(""), record);
  }
  std::vector<Comment> comments = Comments{package}.items();
  std::erase_if(comments, [&](const Comment& comment) {
    return reply_keys.all(key_of(*comment.xml.read(), comment.node_id)).empty();
  });
  return comments;
}

bool Comment::resolved() const {
  Roots roots(package);
  return is_done(roots, extended_record(roots, *this));
}

void Comment::resolve(bool value) const {
  package.lock([&](PackageData& data) {
    Roots roots(data);
    const std::optional<NodeId> record = extended_record(roots, *this);
    if (is_done(roots, record) == value) return;
    if (record) {
      set_done(roots[Kind::extended], *record, value);
    } else {
      const auto [part, added] = add_extended_record(data, roots, *this);
      set_done(part, added, value);
    }
  });
}

}  // namespace tavix::comments
