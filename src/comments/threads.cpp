// A comment's place in its thread, and its resolution.

#include "comments/linkage.hpp"

namespace tavix::comments {
namespace {

bool is_done(const Roots& roots, std::optional<NodeId> record) {
  return record &&
         is_one_of(roots.attribute(Kind::extended, *record, "done").value_or(""), {"1", "on", "true"});
}

std::string ensure_key(Roots& roots, const Comment& comment) {
  KeyParagraph paragraph = key_paragraph(roots, comment);
  if (paragraph.key.empty()) {
    check_key_can_be_added(roots, "Comment");
    IdAllocator ids = roots.para_ids();
    paragraph.key = draw_hexadecimal(ids);
    roots.check_appendable(Kind::extended);
    comment.xml.edit([&](Document& doc) { set_paragraph_id(doc, paragraph.id, paragraph.key); });
  }
  return paragraph.key;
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
  for (const NodeId record : roots.index(Kind::extended, "paraIdParent").all(key)) {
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
  Roots roots(package);
  const std::optional<NodeId> record = extended_record(roots, *this);
  if (is_done(roots, record) == value) return;
  const std::string_view done = value ? "1" : "0";
  if (record) {
    roots[Kind::extended].edit(
        [&](Document& doc) { doc.set_attribute_ns(*record, ns::w15, "done", done, "w15"); });
  } else {
    const std::string key = ensure_key(roots, *this);
    roots.append(Kind::extended, new_record(Kind::extended, {{"paraId", key}, {"done", done}}));
  }
}

}  // namespace tavix::comments
