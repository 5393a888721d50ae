#include "text/revision_markup.hpp"

#include <algorithm>
#include <array>
#include <ranges>

#include "platform/containers.hpp"
#include "text/word.hpp"

namespace tavix::text {
namespace {

constexpr auto word_revisions = std::to_array<std::string_view>({"ins",
                                                                 "del",
                                                                 "moveFrom",
                                                                 "moveTo",
                                                                 "delText",
                                                                 "delInstrText",
                                                                 "cellIns",
                                                                 "cellDel",
                                                                 "cellMerge",
                                                                 "rPrChange",
                                                                 "pPrChange",
                                                                 "tcPrChange",
                                                                 "trPrChange",
                                                                 "tblPrChange",
                                                                 "tblPrExChange",
                                                                 "tblGridChange",
                                                                 "sectPrChange",
                                                                 "numberingChange",
                                                                 "moveFromRangeStart",
                                                                 "moveFromRangeEnd",
                                                                 "moveToRangeStart",
                                                                 "moveToRangeEnd",
                                                                 "customXmlInsRangeStart",
                                                                 "customXmlInsRangeEnd",
                                                                 "customXmlDelRangeStart",
                                                                 "customXmlDelRangeEnd",
                                                                 "customXmlMoveFromRangeStart",
                                                                 "customXmlMoveFromRangeEnd",
                                                                 "customXmlMoveToRangeStart",
                                                                 "customXmlMoveToRangeEnd"});

constexpr auto w14_revisions = std::to_array<std::string_view>(
    {"conflictIns", "conflictDel", "customXmlConflictInsRangeStart", "customXmlConflictInsRangeEnd",
     "customXmlConflictDelRangeStart", "customXmlConflictDelRangeEnd"});

/// Looks at the length and the first letter before the text, for nearly every name asked about is not listed.
constexpr bool is_listed(std::span<const std::string_view> names, std::string_view local) noexcept {
  return std::ranges::any_of(names, [&](std::string_view listed) {
    return listed.size() == local.size() && listed.front() == local.front() && listed == local;
  });
}

template <class Predicate>
bool any_in_subtree(const Document& doc, NodeId id, const Predicate& predicate) noexcept {
  const xml::Node* node = doc.find(id);
  if (node == nullptr) return false;
  return predicate(id) || std::ranges::any_of(node->children(), [&](NodeId below) {
           return any_in_subtree(doc, below, predicate);
         });
}

bool is_ins_or_del(const Document& doc, NodeId id) noexcept {
  return is_one_of(name(doc, id), {"ins", "del"});
}

}  // namespace

std::string_view revision_name(const Document& doc, NodeId id) noexcept {
  const xml::Element* element = doc.find_element(id);
  if (element == nullptr) return {};
  const std::string_view local = element->name.local();
  const bool listed = element->name.in(ns::w) ? is_listed(word_revisions, local)
                                              : element->name.in(ns::w14) && is_listed(w14_revisions, local);
  return listed ? local : std::string_view();
}

bool is_property_change(const Document& doc, NodeId id) noexcept {
  return is_one_of(name(doc, id), {"rPrChange", "pPrChange"});
}

bool holds_revision(const Document& doc, NodeId id) noexcept {
  return any_in_subtree(doc, id, [&](NodeId each) { return is_revision(doc, each); });
}

bool history(const Document& doc, NodeId id) noexcept {
  return any_in_subtree(doc, id, [&](NodeId each) { return doc.is(each, ns::w, "rPrChange"); });
}

std::vector<NodeId> marks(const Document& doc, NodeId paragraph) {
  const std::optional<NodeId> mark = child(doc, child(doc, paragraph, "pPr"), "rPr");
  if (!mark) return {};
  return to_vector(doc.children(*mark) |
                   std::views::filter([&](NodeId id) { return is_ins_or_del(doc, id); }));
}

std::optional<NodeId> boundary_paragraph(const Document& doc, NodeId id) {
  if (!is_ins_or_del(doc, id)) return std::nullopt;
  for (const std::string_view expected : {"rPr", "pPr", "p"}) {
    const std::optional<NodeId> parent = doc.parent(id);
    if (!parent || name(doc, *parent) != expected) return std::nullopt;
    id = *parent;
  }
  return id;
}

}  // namespace tavix::text
