// Removal of a comment with its replies. All that is to go is found first, so that a refusal changes nothing.

#include <map>

#include "comments/anchors.hpp"
#include "comments/linkage.hpp"
#include "package_schema/stories.hpp"

namespace tavix::comments {
namespace {

struct Deletion {
  CommentIds ids;
  std::vector<NodeId> comments;  ///< The comment, then its replies level by level.
  std::map<Kind, std::vector<NodeId>> records;
};

void collect_replies(Roots& roots, std::string_view key, Deletion& deletion) {
  for (const NodeId record : roots.records(Kind::extended, "paraIdParent", key)) {
    if (!roots[Kind::extended].read()->is(record, ns::w15, "commentEx")) continue;
    const auto reply = roots.keyed(roots.attribute(Kind::extended, record, "paraId").value_or(""));
    if (reply.empty()) throw Error::invalid("Reply metadata has no comment body");
    deletion.comments.push_back(reply.front());
  }
}

void collect_records(Roots& roots, std::string_view key, Deletion& deletion) {
  constexpr std::string_view subject = "Comment";
  const auto collect = [&](Kind kind, std::optional<NodeId> record) {
    if (record) deletion.records[kind].push_back(*record);
  };
  collect(Kind::extended, roots.record(Kind::extended, "paraId", key));
  const std::optional<NodeId> mapping = id_record(roots, key, subject);
  collect(Kind::ids, mapping);

  // The record of a durable id that two comments share belongs to the one that stays, too.
  const std::string durable = durable_id(roots, mapping);
  roots.record(Kind::ids, "durableId", durable);
  collect(Kind::extensible, extensible_record(roots, durable, subject));
}

void collect_comment(Roots& roots, const Comment& comment, Deletion& deletion) {
  if (!deletion.ids.insert(comment.id()).second) {
    throw Error::invalid("Cyclic or duplicate comment reply linkage");
  }
  const std::string key = key_of(*comment.xml.read(), comment.node_id);
  collect_replies(roots, key, deletion);
  collect_records(roots, key, deletion);
}

Deletion plan_deletion(Roots& roots, const Comment& top) {
  roots.check_keys_unique("comment paragraph ID");
  Deletion deletion;
  deletion.comments.push_back(top.node_id);
  for (std::size_t next = 0; next < deletion.comments.size(); ++next) {
    collect_comment(roots, {top.package, top.xml, deletion.comments[next]}, deletion);
  }
  return deletion;
}

void check_anchored_in_main_part(PackageData& data, const CommentIds& ids) {
  for (const std::string& uri : package_schema::story_parts(data)) {
    if (uri != data.main() && !markers_of(*data.load_xml(uri).read(), ids).empty()) {
      throw Error::unsupported("Comment anchors outside the main part are unsupported");
    }
  }
}

void remove_from(const Xml& part, std::span<const NodeId> elements) {
  part.edit([&](Document& doc) { doc.remove_all(elements); });
}

std::size_t delete_with_replies(Roots& roots, const Comment& top) {
  const Deletion deletion = plan_deletion(roots, top);
  top.package.lock([&](PackageData& data) {
    check_anchored_in_main_part(data, deletion.ids);
    data.load_xml(data.main()).edit([&](Document& doc) { remove_anchors(doc, deletion.ids); });
    for (const auto& [kind, records] : deletion.records) remove_from(roots[kind], records);
    remove_from(top.xml, deletion.comments);
  });
  return deletion.ids.size();
}

Comment top_of_thread(Roots& roots, Comment comment) {
  CommentIds visited;
  while (visited.insert(comment.id()).second) {
    std::optional<Comment> parent = parent_of(roots, comment);
    if (!parent) return comment;
    comment = *std::move(parent);
  }
  throw Error::invalid("Cyclic comment reply linkage");
}

}  // namespace

std::size_t Comment::delete_() const {
  Roots roots(package);
  return delete_with_replies(roots, *this);
}

std::size_t Comment::delete_thread() const {
  Roots roots(package);
  return delete_with_replies(roots, top_of_thread(roots, *this));
}

}  // namespace tavix::comments
