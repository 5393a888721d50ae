// New comments and replies. All that is to be written is built first, so that a refusal changes nothing.
// The anchors are written before the rest, since only under the lock of the main part is it known that no
// other thread has changed the text. A part that is missing is created once they are in, so that a refusal of
// the anchors leaves the package as it was; the records were found to fit when they were planned.

#include <array>
#include <optional>
#include <utility>

#include "comments/anchors.hpp"
#include "comments/linkage.hpp"
#include "definitions/additions.hpp"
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
  bool parent_lacks_key = false;  ///< Whether the parent has yet to be given its key.
};

using Records = std::vector<std::pair<Kind, Document>>;

/// The smallest id that neither a comment nor a stray anchor has.
std::int64_t free_comment_id(const Roots& roots, const Xml& main) {
  // Where the part has no index yet, one walk reads the ids for the whole call, which asks several times.
  std::optional<NumberSet> walked;
  const auto free_comment = [&](std::int64_t from) {
    if (!roots.has(Kind::comments)) return from;
    if (walked) return walked->first_absent(from);
    const xml::XmlRead doc = roots[Kind::comments].read();
    const auto walk = [&] {
      walked.emplace();
      for (const NodeId comment : text::children_named(*doc, doc->root(), "comment")) {
        walked->insert(comment_id(*doc, comment));
      }
      return walked->first_absent(from);
    };
    return xml::walk_then_consult<PartIndex>(
        *doc, walk,
        [&](const PartIndex& index) {
          if (!index.comments_without_id().empty()) throw Error::invalid("Invalid comment ID");
          return index.comment_ids().first_absent(from);
        },
        Kind::comments);
  };
  std::optional<MarkerIds> markers;
  const auto free_marker = [&](std::int64_t from) {
    const xml::XmlRead doc = main.read();
    if (!markers) markers.emplace(*doc);
    return markers->first_absent(*doc, from);
  };
  // The comments are checked before the markers.
  const std::int64_t first = free_comment(0);
  return first_absent_in_all(std::array{0, 1}, free_marker(first), [&](int pool, std::int64_t from) {
    return pool == 0 ? free_comment(from) : free_marker(from);
  });
}

Keys keys_of_parent(Roots& roots, const Comment& parent) {
  constexpr std::string_view subject = "Parent comment";
  const std::string key = linkage_key(roots, parent);
  if (key.empty()) {
    check_key_can_be_added(roots, subject);
  } else {
    extensible_record(roots, durable_id(roots, id_record(roots, key, subject)), subject);
  }
  return {.own = {}, .parent = key, .parent_lacks_key = key.empty()};
}

Keys draw_keys(Roots& roots, const Comment* parent, HexadecimalIds& ids) {
  Keys keys = parent != nullptr ? keys_of_parent(roots, *parent) : Keys();
  if (keys.parent_lacks_key) keys.parent = ids.draw();
  keys.own = ids.draw();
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
    body.import(run, paragraph);
  }
  if (!key.empty()) set_paragraph_id(body, body.children(body.root()).back(), key);
  return body;
}

/// One for each linkage part that the package has, or that a reply cannot do without.
Records linkage_records(const Roots& roots, const Keys& keys, HexadecimalIds& durable_ids,
                        std::string_view date) {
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
    const std::string durable = durable_ids.draw();
    add(Kind::ids, {{"paraId", keys.own}, {"durableId", durable}});
    if (roots.has(Kind::extensible)) add(Kind::extensible, {{"durableId", durable}, {"dateUtc", date}});
  }
  return records;
}

/// A comment that is checked and built. Its body comes first among the additions.
struct Draft {
  std::int64_t id;
  Keys keys;
  definitions::Additions additions;
};

Draft draft_comment(PackageData& data, const Xml& main, const Request& request) {
  Roots roots(data);
  if (roots.has(Kind::extensible) && !roots.has(Kind::ids)) {
    throw Error::invalid("commentsExtensible is missing its commentsIds linkage");
  }
  const std::int64_t id = free_comment_id(roots, main);
  const bool is_linked = request.parent != nullptr || roots.has(Kind::extended) || roots.has(Kind::ids);
  LinkageIds used = is_linked ? roots.linkage_ids() : LinkageIds();
  Keys keys = is_linked ? draw_keys(roots, request.parent, used.paragraph) : Keys();
  Document body = comment_body(id, request, keys.own);
  if (keys.parent_lacks_key) check_key_can_be_given(*request.parent, keys.parent, body);
  Records records = linkage_records(roots, keys, used.durable, request.date);

  definitions::Additions additions(data);
  additions.plan(part_type(Kind::comments), std::move(body));
  for (auto& [kind, record] : records) additions.plan(part_type(kind), std::move(record));
  return {id, std::move(keys), std::move(additions)};
}

Comment write(const Package& package, const Request& request, Draft& draft) {
  if (draft.keys.parent_lacks_key) give_key(*request.parent, draft.keys.parent);
  const auto [part, element] = draft.additions.write().front();
  return {package, part, element};
}

}  // namespace

Comment Comments::add(const text::Range& span, std::string_view content, std::string_view author,
                      std::string_view initials, std::optional<std::string_view> date) const {
  span.check();
  span.story.check_writable();
  const Xml main = package.main_xml();
  if (!span.story.xml.same_state(main)) {
    throw Error::invalid("Comment range must belong to this document main story");
  }
  const text::Selection selection = span.checked_selection();

  const Request request{content, author, initials, revisions::timestamp(date)};
  return package.lock([&](PackageData& data) {
    Draft draft = draft_comment(data, main, request);
    span.edit([&](Document& doc) {
      anchor_around(doc, selection, draft.id);
      draft.additions.create_parts();
    });
    return write(package, request, draft);
  });
}

Comment Comment::reply(std::string_view content, std::string_view by, std::string_view initials,
                       std::optional<std::string_view> date) const {
  const std::int64_t parent_id = id();
  const Xml main = package.main_xml();
  const Anchors anchors = find_anchors_for_reply(*main.read(), parent_id);

  const Request request{content, by, initials, revisions::timestamp(date), this};
  return package.lock([&](PackageData& data) {
    Draft draft = draft_comment(data, main, request);
    main.edit([&](Document& doc) {
      check_room_inside(doc, anchors);
      anchor_inside(doc, anchors, draft.id);
      draft.additions.create_parts();
    });
    return write(package, request, draft);
  });
}

}  // namespace tavix::comments
