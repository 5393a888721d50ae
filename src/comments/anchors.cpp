#include "comments/anchors.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "definitions/markup.hpp"
#include "platform/containers.hpp"
#include "platform/integers.hpp"
#include "platform/number_set.hpp"
#include "text/isolate.hpp"
#include "text/word.hpp"
#include "text/word_ids.hpp"

namespace tavix::comments {
namespace {

constexpr std::string_view range_start = "commentRangeStart";
constexpr std::string_view range_end = "commentRangeEnd";
constexpr std::string_view reference = "commentReference";
constexpr std::array<std::string_view, 3> marker_names{range_start, range_end, reference};

[[noreturn]] void refuse_marker_id() { throw Error::invalid("Invalid comment linkage ID"); }

[[noreturn]] void refuse_anchors() {
  throw Error::unsupported("Reply needs one complete anchor in the main story");
}

/// Whether `id` is in the flow of a paragraph, rather than between blocks, rows or cells or in an equation.
bool stands_among_runs(const Document& doc, NodeId id) {
  if (doc.is(doc.parent(id).value_or(id), ns::w, "sdt")) return false;
  for (const NodeId ancestor : doc.ancestors(id)) {
    const std::string_view local = text::name(doc, ancestor);
    const bool is_wrapper =
        doc.element(ancestor).name.in(ns::mc) ||
        is_one_of(local, {"hyperlink", "fldSimple", "smartTag", "customXml", "sdt", "sdtContent", "ins",
                          "del", "moveFrom", "moveTo", "dir", "bdo"});
    if (!is_wrapper) return is_one_of(local, {"p", "rt", "rubyBase"});
  }
  return false;
}

Document reference_run(std::int64_t id) {
  Document run = text::word_document("r");
  definitions::set_word_attribute(run, definitions::append(run, run.root(), reference), "id", id);
  return run;
}

void insert_ending(Document& doc, NodeId parent, std::size_t index, std::int64_t id) {
  doc.import_at(text::new_marker(range_end, id), parent, index);
  doc.import_at(reference_run(id), parent, index + 1);
}

/// Refuses unless the anchors fit, with the reference in a child of `parent`. Some are worse than none.
void check_room(const Document& doc, NodeId parent) {
  // The two range markers, and the run that holds the reference.
  constexpr xml::Growth anchors{.nodes = 4, .elements = 4, .depth = 2};
  doc.check_growth(parent, anchors);
}

bool is_bare_run(const Document& doc, NodeId id) {
  return doc.is(id, ns::w, "r") && doc.children(id).empty() && doc.element(id).attributes.empty();
}

}  // namespace

MarkerIds::MarkerIds(const Document& doc) {
  const auto read = [&] {
    NumberSet ids;
    for (const NodeId id : doc.descendants(doc.root())) {
      const xml::Element& element = doc.element(id);
      if (!element.name.in(ns::w) || !contains(marker_names, element.name.local())) continue;
      const std::optional<std::string_view> text = element.attribute(ns::w, "id");
      if (!text) continue;
      const std::optional<std::int64_t> number = parse_integer<std::int64_t>(*text);
      if (!number) refuse_marker_id();
      ids.insert(*number);
    }
    read_ = std::move(ids);
  };
  text::with_word_ids(doc, read, [&](const text::WordIds& ids) {
    if (std::ranges::any_of(marker_names, [&](std::string_view local) { return ids.malformed(local) > 0; })) {
      refuse_marker_id();
    }
  });
}

std::int64_t MarkerIds::first_absent(const Document& doc, std::int64_t from) const {
  if (read_) return read_->first_absent(from);
  std::int64_t free = from;
  text::with_word_ids(doc, [&](const text::WordIds& ids) {
    free = first_absent_in_all(marker_names, from, [&](std::string_view local, std::int64_t number) {
      return ids.numbers(local).first_absent(number);
    });
  });
  return free;
}

std::vector<NodeId> markers_of(const Document& doc, const CommentIds& ids) {
  const std::vector<std::int64_t> numbers(ids.begin(), ids.end());
  std::vector<NodeId> found;
  text::with_word_ids(doc, [&](const text::WordIds& indexed) {
    for (const std::string_view local : marker_names) {
      std::ranges::copy(indexed.numbered(local, numbers), std::back_inserter(found));
    }
  });
  std::ranges::sort(found);
  return found;
}

Anchors find_anchors(const Document& doc, std::int64_t id) {
  const std::vector<NodeId> found = markers_of(doc, {id});
  const auto only = [&](std::string_view local) {
    const auto is_named = [&](NodeId marker) { return text::name(doc, marker) == local; };
    if (std::ranges::count_if(found, is_named) != 1) refuse_anchors();
    return *std::ranges::find_if(found, is_named);
  };
  only(reference);
  return {only(range_start), only(range_end)};
}

Anchors find_anchors_for_reply(const Document& doc, std::int64_t id) {
  const Anchors anchors = find_anchors(doc, id);
  if (!stands_among_runs(doc, anchors.end)) refuse_anchors();
  return anchors;
}

void anchor_around(Document& doc, const text::Selection& selection, std::int64_t id) {
  const text::Isolated isolated = text::isolate(doc, selection);
  check_room(doc, isolated.paragraph);
  const std::size_t end = isolated.after_runs(doc);
  doc.import_at(text::new_marker(range_start, id), isolated.paragraph, isolated.start);
  insert_ending(doc, isolated.paragraph, end + 1, id);
}

void check_room_inside(const Document& doc, Anchors parent) {
  doc.check_live(parent.start);
  check_room(doc, doc.parent(parent.end).value());
}

void anchor_inside(Document& doc, Anchors parent, std::int64_t id) {
  const xml::Position start = doc.position(parent.start);
  doc.import_at(text::new_marker(range_start, id), start.parent.value(), start.index + 1);
  const xml::Position end = doc.position(parent.end);
  insert_ending(doc, end.parent.value(), end.index, id);
}

void remove_anchors(Document& doc, const CommentIds& ids) {
  const std::vector<NodeId> found = markers_of(doc, ids);
  std::vector<NodeId> runs;
  for (const NodeId marker : found) {
    if (text::name(doc, marker) == reference) runs.push_back(doc.parent(marker).value_or(marker));
  }
  doc.remove_all(found);
  std::erase_if(runs, [&](NodeId run) { return !is_bare_run(doc, run); });
  doc.remove_all(runs);
}

}  // namespace tavix::comments
