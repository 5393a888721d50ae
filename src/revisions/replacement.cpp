#include "revisions/replacement.hpp"

#include <algorithm>
#include <deque>
#include <utility>

#include "platform/containers.hpp"
#include "revisions/text_form.hpp"
#include "schema/order.hpp"
#include "text/isolate.hpp"
#include "text/paragraph_edits.hpp"
#include "text/revision_markup.hpp"
#include "text/word.hpp"

namespace tavix::revisions {
namespace {

NodeId insert_element(Document& doc, NodeId parent, std::size_t index, xml::Element element) {
  const NodeId id = doc.insert_kind(parent, index, std::move(element));
  doc.inherit_namespaces(id);
  return id;
}

NodeId insert_in_schema_order(Document& doc, NodeId parent, xml::Element element) {
  const std::string local(element.name.local());
  return schema::insert_in_order(doc, parent, ns::w, local, [&](std::size_t index) {
    return insert_element(doc, parent, index, std::move(element));
  });
}

/// The `w:rPr` of a paragraph's mark, made if need be.
NodeId mark_properties(Document& doc, NodeId paragraph) {
  const std::optional<NodeId> existing = text::unique_child(doc, paragraph, "pPr");
  const NodeId properties =
      existing ? *existing : insert_element(doc, paragraph, 0, text::word_element("pPr"));
  if (const std::optional<NodeId> found = text::unique_child(doc, properties, "rPr")) return *found;
  return insert_in_schema_order(doc, properties, text::word_element("rPr"));
}

/// Puts `mark`, a `w:ins` or `w:del`, into the properties of a paragraph's mark, which are made if need be.
NodeId add_mark(Document& doc, NodeId paragraph, xml::Element mark) {
  return insert_in_schema_order(doc, mark_properties(doc, paragraph), std::move(mark));
}

/// Revision elements of one kind, made before the tree is touched so that their ids rise kind by kind.
class Stock {
 public:
  Stock(Metadata& metadata, std::string_view local, std::size_t count) : metadata_(metadata), local_(local) {
    while (made_.size() < count) made_.push_back(metadata.stamp(local));
  }

  /// The next element, or a new one when they have run out.
  xml::Element take() {
    if (made_.empty()) return metadata_.stamp(local_);
    xml::Element element = std::move(made_.front());
    made_.pop_front();
    return element;
  }

 private:
  Metadata& metadata_;
  std::string_view local_;
  std::deque<xml::Element> made_;
};

/// A place in a paragraph. Counted from the end, it holds while properties are added, nodes are inserted at
/// it and what lies before it is split off.
struct Place {
  static Place at(const Document& doc, NodeId paragraph, std::size_t index) {
    return {paragraph, doc.children(paragraph).size() - index};
  }

  std::size_t index(const Document& doc) const { return doc.children(paragraph).size() - children_after; }

  NodeId paragraph;
  std::size_t children_after;
};

/// The runs that go into one `w:del`, and where it goes.
struct Stretch {
  Place place;
  std::vector<NodeId> runs;
};

/// As a rule one. But the edge of a field can hold an earlier revision, which shows no text and is not
/// selected; gathering the runs around it would put them in the wrong order for whoever rejects both.
std::vector<Stretch> stretches(const Document& doc, const text::Isolated& isolated) {
  const std::span<const NodeId> children = doc.children(isolated.paragraph);
  std::vector<Stretch> found{{Place::at(doc, isolated.paragraph, isolated.start), {}}};
  std::span<const NodeId> pending = isolated.nodes;
  for (std::size_t index = 0; !pending.empty(); ++index) {
    if (children[index] == pending.front()) {
      found.back().runs.push_back(children[index]);
      pending = pending.subspan(1);
    } else if (index >= isolated.start && text::holds_revision(doc, children[index])) {
      if (found.back().runs.empty()) found.pop_back();
      found.push_back({Place::at(doc, isolated.paragraph, index + 1), {}});
    }
  }
  return found;
}

/// Drops the formatting history that a paragraph got by being copied. Its mark is new, so no rejection needs
/// that history, which would repeat ids and keep the mark from being resolved.
void drop_copied_history(Document& doc, NodeId paragraph) {
  if (const std::optional<NodeId> properties = text::child(doc, paragraph, "pPr")) {
    std::vector<NodeId> changes = to_vector(doc.descendants(*properties));
    std::erase_if(changes, [&](NodeId id) { return !text::is_property_change(doc, id); });
    doc.remove_all(changes);
  }
}

/// Writes the markup of one replacement and lists what it wrote.
class Tracker {
 public:
  Tracker(Document& doc, std::span<const text::Selection> selections, std::span<const text::Line> lines,
          Metadata& metadata)
      : doc_(doc),
        deletions_(metadata, "del",
                   selections.size() - std::ranges::count_if(selections, &text::Selection::empty)),
        deleted_marks_(metadata, "del", selections.size() - 1),
        insertions_(metadata, "ins", lines.size() - std::ranges::count_if(lines, &text::Line::empty)),
        inserted_marks_(metadata, "ins", lines.size() - 1) {}

  /// Returns the place that follows the deletion.
  Place delete_text(const text::Isolated& isolated) {
    if (isolated.nodes.empty()) return Place::at(doc_, isolated.paragraph, isolated.start);
    for (const Stretch& stretch : stretches(doc_, isolated)) {
      doc_.move_nodes(stretch.runs, add_wrapper(deletions_, stretch.place), 0);
      rename_text(doc_, stretch.runs, TextForm::deleted);
    }
    return Place::at(doc_, isolated.paragraph, doc_.position(written_.back()).index + 1);
  }

  void delete_mark(NodeId paragraph) { written_.push_back(add_mark(doc_, paragraph, deleted_marks_.take())); }

  void insert_text(Place place, const text::Line& line) {
    if (line.empty()) return;
    const NodeId wrapper = add_wrapper(insertions_, place);
    for (const Document& node : line) {
      doc_.import_at(node, wrapper, doc_.children(wrapper).size());
    }
  }

  void insert_mark(Place place) {
    const NodeId paragraph = text::split_at(doc_, place.paragraph, place.index(doc_));
    drop_copied_history(doc_, paragraph);
    written_.push_back(add_mark(doc_, paragraph, inserted_marks_.take()));
  }

  std::vector<NodeId> written() && { return std::move(written_); }

 private:
  NodeId add_wrapper(Stock& stock, Place place) {
    return written_.emplace_back(insert_element(doc_, place.paragraph, place.index(doc_), stock.take()));
  }

  Document& doc_;
  Stock deletions_;
  Stock deleted_marks_;
  Stock insertions_;
  Stock inserted_marks_;
  std::vector<NodeId> written_;
};

/// Refuses a paragraph that `add_mark` would refuse.
void check_markable(const Document& doc, NodeId paragraph, std::string_view mark) {
  const std::optional<NodeId> properties = text::child(doc, paragraph, "pPr");
  if (!properties) return;
  const std::optional<NodeId> of_mark = text::child(doc, properties, "rPr");
  schema::check_placeable(doc, of_mark.value_or(*properties), ns::w, of_mark ? mark : "rPr");
}

}  // namespace

std::vector<NodeId> apply_replacement(Document& doc, NodeId story, const text::Parts& parts,
                                      std::span<const text::Line> lines, Metadata& metadata,
                                      text::References references) {
  const std::span<const text::Selection> selections = parts.selections;
  expect(!selections.empty() && !lines.empty(), "A replacement has a selection and a line");
  text::inside(doc, story, selections.front().paragraph);
  if (parts.row_by_row && text::name(doc, story) == "p") {
    throw Error::unsupported(
        "Tracked paragraph creation requires a containing Story, not paragraph-only scope");
  }
  if (!parts.row_by_row && selections.front().empty() && lines.front().empty()) return {};

  // Nothing is rolled back, and a split whose mark is then refused would be an untracked change.
  const std::span<const text::Selection> joined = selections.first(selections.size() - 1);
  for (const text::Selection& selection : joined) check_markable(doc, selection.paragraph, "del");
  if (lines.size() > 1) check_markable(doc, selections.front().paragraph, "ins");

  Tracker tracker(doc, selections, lines, metadata);
  const std::vector<text::Isolated> isolated = text::isolate_for_removal(doc, selections, references);
  const Place place = tracker.delete_text(isolated.front());
  for (const text::Isolated& later : std::span(isolated).subspan(1)) tracker.delete_text(later);
  for (const text::Selection& selection : joined) tracker.delete_mark(selection.paragraph);
  tracker.insert_text(place, lines.front());
  for (const text::Line& line : lines.subspan(1)) {
    tracker.insert_mark(place);
    tracker.insert_text(place, line);
  }
  return std::move(tracker).written();
}

std::vector<NodeId> replace(const text::Story& story, const text::Range& span, std::string_view new_text,
                            std::string_view author, std::optional<std::string_view> date) {
  span.check();
  span.story.check_writable();
  if (!story.xml.same_state(span.story.xml)) text::throw_not_inside();
  return span.edit([&](Document& doc) {
    Metadata metadata(doc, author, date);
    const text::Replacement plan =
        text::prepare_replacement(doc, span.story.element, span.start, span.end, new_text);
    return apply_replacement(doc, story.element, plan.parts, plan.lines, metadata,
                             text::References::keep_all);
  });
}

}  // namespace tavix::revisions
