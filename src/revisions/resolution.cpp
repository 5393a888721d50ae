#include "revisions/resolution.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <ranges>
#include <span>
#include <variant>
#include <vector>

#include "platform/containers.hpp"
#include "revisions/checker.hpp"
#include "revisions/field_code.hpp"
#include "revisions/inspection.hpp"
#include "revisions/properties.hpp"
#include "revisions/text_form.hpp"
#include "text/paragraph_edits.hpp"
#include "text/word.hpp"

namespace tavix::revisions {
namespace {

/// The edits that resolve a list of revisions, sorted by kind so that each child list is rewritten once.
struct Plan {
  std::vector<PropertyChange> restored;
  std::vector<NodeId> unwrapped;
  std::vector<Boundary> joined;
  /// Includes the wrappers and paragraphs that the other edits leave empty, and the field code that would be
  /// left outside a field.
  std::vector<NodeId> removed;
};

/// Whether what a `w:ins` or `w:del` tracks remains in the document.
bool survives(const Document& doc, NodeId id, Verdict verdict) {
  return text::name(doc, id) == (verdict == Verdict::accept ? "ins" : "del");
}

/// Throws `Unsupported` where a field that goes has code that cannot go with it.
Plan plan_resolution(const Document& doc, std::span<const Checked> revisions, Verdict verdict) {
  Plan plan;
  std::vector<NodeId> dropped;
  const Overloaded add{
      [&](const Wrapper& wrapper) {
        (survives(doc, wrapper.id, verdict) ? plan.unwrapped : dropped).push_back(wrapper.id);
        plan.removed.push_back(wrapper.id);
      },
      [&](const Boundary& boundary) {
        const bool stays = survives(doc, boundary.id, verdict);
        if (!stays) plan.joined.push_back(boundary);
        plan.removed.push_back(stays ? boundary.id : boundary.paragraph);
      },
      [&](const PropertyChange& change) {
        if (verdict == Verdict::accept) {
          plan.removed.push_back(change.id);
        } else {
          plan.restored.push_back(change);
        }
      },
  };
  for (const Checked& revision : revisions) std::visit(add, revision);
  std::ranges::copy(orphaned_code(doc, dropped), std::back_inserter(plan.removed));
  return plan;
}

/// Calls `visit` with each longest stretch of `items` in which every two neighbours are `linked`.
template <class Item, class Linked, class Visit>
void for_each_chain(const std::vector<Item>& items, Linked linked, Visit visit) {
  for (auto first = items.begin(); first != items.end();) {
    auto last = std::adjacent_find(first, items.end(), std::not_fn(linked));
    if (last != items.end()) ++last;
    visit(std::span(first, last));
    first = last;
  }
}

/// Puts a copy of the snapshot in the place of the current properties.
void restore(Document& doc, const PropertyChange& change) {
  const xml::Position place = doc.position(change.properties);
  supersede(doc, change.properties, doc.copy(change.snapshot, *place.parent, place.index));
}

/// Moves the content of each wrapper out, to right before it. They are children of one paragraph, in order.
void unwrap(Document& doc, std::span<const NodeId> wrappers) {
  const NodeId paragraph = *doc.parent(wrappers.front());
  std::vector<NodeId> content;
  std::vector<NodeId> order;
  for (const NodeId child : doc.children(paragraph)) {
    if (!wrappers.empty() && child == wrappers.front()) {
      wrappers = wrappers.subspan(1);
      std::ranges::copy(doc.children(child), std::back_inserter(content));
      std::ranges::copy(doc.children(child), std::back_inserter(order));
    }
    order.push_back(child);
  }
  rename_text(doc, content, TextForm::inserted);
  doc.move_nodes(content, paragraph, doc.children(paragraph).size());
  std::ranges::copy(order, doc.sequence_mut(paragraph).begin());
}

/// Moves the content of consecutive paragraphs straight into the one that follows the last of them.
void join(Document& doc, std::span<const Boundary> chain) {
  text::move_content(doc, to_vector(chain | std::views::transform(&Boundary::paragraph)),
                     chain.back().successor);
}

/// Resolves revisions that were checked in the tree as it stands, given in document order. Takes linear time
/// however many of them share a paragraph or join paragraphs into one.
void checked_apply(Document& doc, std::span<const Checked> revisions, Verdict verdict) {
  const Plan plan = plan_resolution(doc, revisions, verdict);
  for (const PropertyChange& change : plan.restored) restore(doc, change);
  for_each_chain(
      plan.unwrapped, [&](NodeId left, NodeId right) { return doc.parent(left) == doc.parent(right); },
      [&](std::span<const NodeId> wrappers) { unwrap(doc, wrappers); });
  for_each_chain(
      plan.joined,
      [](const Boundary& left, const Boundary& right) { return left.successor == right.paragraph; },
      [&](std::span<const Boundary> chain) { join(doc, chain); });
  doc.remove_all(plan.removed);
}

}  // namespace

void apply(const Xml& xml, NodeId id, Verdict verdict) {
  xml.edit([&](Document& doc) {
    const Checked revision = Checker(doc).check(id);
    checked_apply(doc, {&revision, 1}, verdict);
  });
}

std::size_t apply_all(const text::Story& story, Verdict verdict) {
  return story.xml.edit([&](Document& doc) {
    Checker checker(doc);
    std::vector<Checked> revisions;
    for (const Listed& listed : collect_with_successors(doc, story.element)) {
      revisions.push_back(checker.check(listed.id, listed.successor));
    }
    checked_apply(doc, revisions, verdict);
    return revisions.size();
  });
}

}  // namespace tavix::revisions
