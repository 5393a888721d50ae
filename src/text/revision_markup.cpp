#include "text/revision_markup.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <ranges>
#include <span>

#include "platform/containers.hpp"
#include "text/word.hpp"

namespace tavix::text {
namespace {

/// A fixed set of names, looked up among those of the same length: nearly every name asked about is of a
/// length that no listed name has, or differs from them in its first letter.
template <std::size_t Count>
class NameSet {
 public:
  static constexpr std::size_t longest = 32;

  consteval explicit NameSet(std::array<std::string_view, Count> names) : names_(names) {
    std::ranges::sort(names_, {}, &std::string_view::size);
    for (std::size_t length = 0, index = 0; length <= longest; ++length) {
      starts_[length] = static_cast<std::uint8_t>(index);
      while (index < Count && names_[index].size() == length) ++index;
    }
    starts_[longest + 1] = Count;
    if (names_.back().size() > longest || Count > 255) throw "A name set holds short names, and few of them";
  }

  constexpr bool contains(std::string_view local) const noexcept {
    if (local.size() > longest) return false;
    const auto same_length =
        std::span(names_).subspan(starts_[local.size()], starts_[local.size() + 1] - starts_[local.size()]);
    return std::ranges::any_of(same_length, [&](std::string_view listed) {
      return listed.front() == local.front() && listed == local;
    });
  }

 private:
  std::array<std::string_view, Count> names_;
  std::array<std::uint8_t, longest + 2> starts_{};
};

constexpr NameSet word_revisions(std::to_array<std::string_view>({"ins",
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
                                                                  "customXmlMoveToRangeEnd"}));

constexpr NameSet w14_revisions(std::to_array<std::string_view>(
    {"conflictIns", "conflictDel", "customXmlConflictInsRangeStart", "customXmlConflictInsRangeEnd",
     "customXmlConflictDelRangeStart", "customXmlConflictDelRangeEnd"}));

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
  const bool listed = element->name.in(ns::w) ? word_revisions.contains(local)
                                              : element->name.in(ns::w14) && w14_revisions.contains(local);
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
