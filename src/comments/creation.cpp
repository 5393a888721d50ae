// New comments and replies. All that is to be written is built first, so that a refusal changes nothing.

#include <utility>

#include "comments/anchors.hpp"
#include "comments/linkage.hpp"
#include "definitions/markup.hpp"
#include "revisions/metadata.hpp"
#include "text/runs.hpp"
#include "text/word.hpp"

namespace tavix::comments {
namespace {

struct Request {
  std::string_view text;
  std::string_view author;
  std::string_view initials;
  std::string date;
  const Comment* parent = nullptr;
};

/// The keys of a new comment and of its parent. Each is empty when there is no call for it.
struct Keys {
  std::string own;
  std::string parent;
  std::optional<NodeId> unkeyed_parent;  ///< The paragraph that has yet to be given the parent's key.
};

using Records = std::vector<std::pair<Kind, Document>>;

/// The smallest id that neither a comment nor a stray anchor has.
std::int64_t free_comment_id(const Roots& roots, const Xml& main) {
  IdAllocator ids(0);
  if (roots.has(Kind::comments)) {
    const xml::XmlRead doc = roots[Kind::comments].read();
    for (const NodeId id : text::children_named(*doc, doc->root(), "comment")) ids.take(comment_id(*doc, id));
  }
  const xml::XmlRead doc = main.read();
  for (const NodeId marker : markers(*doc)) {
    if (const auto id = doc->attribute(marker, ns::w, "id")) ids.take(linkage_id(*id, 10));
  }
  return ids.draw();
}

Keys keys_of_parent(Roots& roots, const Comment& parent) {
  constexpr std::string_view subject = "Parent comment";
  const auto [paragraph, key] = key_paragraph(roots, parent);
  if (key.empty()) {
    check_key_can_be_added(roots, subject);
  } else {
    extensible_record(roots, durable_id(roots, id_record(roots, key, subject)), subject);
  }
  return {.own = {}, .parent = key, .unkeyed_parent = key.empty() ? std::optional(paragraph) : std::nullopt};
}

Keys draw_keys(Roots& roots, const Comment* parent) {
  if (parent == nullptr && !roots.has(Kind::extended) && !roots.has(Kind::ids)) return {};
  Keys keys = parent != nullptr ? keys_of_parent(roots, *parent) : Keys();
  IdAllocator ids = roots.para_ids();
  if (keys.unkeyed_parent) keys.parent = draw_hexadecimal(ids);
  keys.own = draw_hexadecimal(ids);
  return keys;
}

Document comment_body(std::int64_t id, const Request& request, std::string_view key) {
  using definitions::append;
  Document body = new_record(Kind::comments, {{"id", std::to_string(id)},
                                              {"author", request.author},
                                              {"initials", request.initials},
                                              {"date", request.date}});
  for (const std::string_view line : text::split_lines(request.text)) {
    const bool is_first = body.children(body.root()).empty();
    const NodeId paragraph = append(body, body.root(), "p");
    if (is_first) append(body, append(body, paragraph, "r"), "annotationRef");
    const Document run = text::run_text(line);
    body.import(run, run.root(), paragraph);
  }
  if (!key.empty()) set_paragraph_id(body, body.children(body.root()).back(), key);
  return body;
}

/// One for each linkage part that the package has, or that a reply cannot do without.
Records linkage_records(const Roots& roots, const Keys& keys, std::string_view date) {
  Records records;
  const auto add = [&](Kind kind, Attributes attributes) {
    records.emplace_back(kind, new_record(kind, attributes));
  };
  if (!keys.parent.empty()) {
    add(Kind::extended, {{"paraId", keys.own}, {"paraIdParent", keys.parent}});
  } else if (roots.has(Kind::extended)) {
    add(Kind::extended, {{"paraId", keys.own}});
  }
  if (roots.has(Kind::ids)) {
    IdAllocator ids = roots.durable_ids();
    const std::string durable = draw_hexadecimal(ids);
    add(Kind::ids, {{"paraId", keys.own}, {"durableId", durable}});
    if (roots.has(Kind::extensible)) add(Kind::extensible, {{"durableId", durable}, {"dateUtc", date}});
  }
  return records;
}

/// Writes a comment and its records, but not its anchors.
Comment create(const Package& package, const Xml& main, const Request& request) {
  Roots roots(package);
  if (roots.has(Kind::extensible) && !roots.has(Kind::ids)) {
    throw Error::invalid("commentsExtensible is missing its commentsIds linkage");
  }
  const std::int64_t id = free_comment_id(roots, main);
  const Keys keys = draw_keys(roots, request.parent);
  const Document body = comment_body(id, request, keys.own);
  const Records records = linkage_records(roots, keys, request.date);
  roots.check_appendable(Kind::comments);
  for (const Kind kind : std::views::keys(records)) roots.check_appendable(kind);

  if (keys.unkeyed_parent) {
    request.parent->xml.edit(
        [&](Document& doc) { set_paragraph_id(doc, *keys.unkeyed_parent, keys.parent); });
  }
  const NodeId element = roots.append(Kind::comments, body);
  for (const auto& [kind, record] : records) roots.append(kind, record);
  return {package, roots[Kind::comments], element};
}

}  // namespace

Comment Comments::add(const text::Range& span, std::string_view content, std::string_view author,
                      std::string_view initials, std::optional<std::string_view> date) const {
  span.check();
  span.story.check_writable();
  const Xml main = package.main_xml();
  if (!span.story.xml.same_state(main))
    throw Error::invalid("Comment range must belong to this document main story");
  const text::Selection selection = span.checked_selection();

  Comment comment = create(package, main, {content, author, initials, revisions::timestamp(date)});
  const std::int64_t id = comment.id();
  span.edit([&](Document& doc) { anchor_around(doc, selection, id); });
  return comment;
}

Comment Comment::reply(std::string_view content, std::string_view by, std::string_view initials,
                       std::optional<std::string_view> date) const {
  const std::int64_t parent_id = id();
  const Xml main = package.main_xml();
  const Anchors anchors = find_anchors_for_reply(*main.read(), parent_id);

  Comment answer = create(package, main, {content, by, initials, revisions::timestamp(date), this});
  const std::int64_t answer_id = answer.id();
  main.edit([&](Document& doc) { anchor_inside(doc, anchors, answer_id); });
  return answer;
}

}  // namespace tavix::comments
