#include "text/fields.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <ranges>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/containers.hpp"
#include "text/projection.hpp"
#include "text/runs.hpp"
#include "text/word.hpp"

namespace tavix::text {
namespace {

void add_field_character(Document& doc, std::string_view type,
                         std::span<const BeginAttribute> attributes = {}) {
  const NodeId character = doc.add(doc.add(doc.root(), word_element("r")), word_element("fldChar"));
  doc.set_attribute(character, ns::w, "fldCharType", type, "w");
  for (const auto& [local, value] : attributes) doc.set_attribute(character, ns::w, local, value, "w");
}

/// A paragraph that holds the runs of a field with no result.
Document field_code(std::string_view instruction, std::span<const BeginAttribute> begin_attributes) {
  Document code = word_document("p");
  add_field_character(code, "begin", begin_attributes);
  add_text_element(code, code.add(code.root(), word_element("r")), "instrText", instruction);
  add_field_character(code, "separate");
  add_field_character(code, "end");
  return code;
}

/// The element whose text holds `id`: the nearest story around it, else the top of the tree.
NodeId story_around(const Document& doc, NodeId id) {
  return enclosing(doc, id, {"body", "hdr", "ftr", "footnote", "endnote", "comment"}).value_or(doc.root());
}

/// Calls `visit` with each child of the runs at or below `id`, in document order, until it returns false, and
/// says whether it never did.
template <class Visit>
bool visit_run_children(const Document& doc, NodeId id, const Visit& visit) {
  if (name(doc, id) == "r") return std::ranges::all_of(doc.children(id), visit);
  return std::ranges::all_of(doc.element_children(id),
                             [&](NodeId child) { return visit_run_children(doc, child, visit); });
}

/// `visit_run_children` for everything after the run child `id` in its story.
template <class Visit>
void visit_following(const Document& doc, NodeId id, const Visit& visit) {
  const NodeId story = story_around(doc, id);
  for (NodeId at = id; at != story;) {
    const auto [parent, index] = doc.position(at);
    const bool in_run = name(doc, *parent) == "r";
    for (const NodeId next : doc.children(*parent).subspan(index + 1)) {
      if (!(in_run ? visit(next) : visit_run_children(doc, next, visit))) return;
    }
    at = *parent;
  }
}

/// Walks through the code of several fields at once: each instruction belongs to the innermost field open
/// where it stands, and a walk goes on while one of the fields is open or still to come. A field's place is
/// the index of its begin character among those given.
class FieldWalk {
 public:
  FieldWalk(const Document& doc, std::span<const NodeId> begins) : doc_(doc) {
    ahead_.reserve(begins.size());
    for (std::size_t index = 0; index < begins.size(); ++index) ahead_.try_emplace(begins[index], index);
  }

  /// Whether a walk has to start at `begin`, which no earlier walk met.
  bool start(NodeId begin) {
    const auto found = ahead_.find(begin);
    if (found == ahead_.end()) return false;
    open_.assign(1, found->second);
    ahead_.erase(found);
    return true;
  }

  /// Takes in the next run child, and says whether the walk goes on.
  bool visit(NodeId id) {
    const std::string_view local = name(doc_, id);
    if (local == "fldChar") return character(id, word_attribute(doc_, id, "fldCharType"));
    if (!open_.empty() && open_.back() != other && is_one_of(local, {"instrText", "delInstrText"})) {
      code_.emplace_back(open_.back(), id);
    }
    return true;
  }

  /// The instructions, field by field in the order in which the fields were given.
  std::vector<NodeId> instructions() && {
    std::ranges::stable_sort(code_, {}, &std::pair<std::size_t, NodeId>::first);
    return to_vector(code_ | std::views::values);
  }

 private:
  static constexpr std::size_t other = std::numeric_limits<std::size_t>::max();  ///< A field not given.

  bool character(NodeId id, std::optional<std::string_view> type) {
    if (type == "begin") {
      const auto found = ahead_.find(id);
      open_.push_back(found == ahead_.end() ? other : found->second);
      if (found != ahead_.end()) ahead_.erase(found);
    } else if (type == "end" && !open_.empty()) {
      open_.pop_back();
    }
    return !open_.empty() || !ahead_.empty();
  }

  const Document& doc_;
  std::unordered_map<NodeId, std::size_t> ahead_;     ///< The place of each field that no walk has met yet.
  std::vector<std::size_t> open_;                     ///< The place of each open field, innermost last.
  std::vector<std::pair<std::size_t, NodeId>> code_;  ///< Each instruction, after the place of its field.
};

}  // namespace

std::vector<NodeId> instructions(const Document& doc, std::span<const NodeId> begins) {
  FieldWalk walk(doc, begins);
  for (const NodeId begin : begins) {
    if (walk.start(begin)) visit_following(doc, begin, [&](NodeId id) { return walk.visit(id); });
  }
  return std::move(walk).instructions();
}

bool holds_field_code(const Document& doc, NodeId id) {
  return std::ranges::any_of(doc.descendants(id), [&](NodeId each) {
    return is_one_of(name(doc, each), {"fldChar", "instrText", "delInstrText"});
  });
}

void complex_field(Document& doc, NodeId parent, std::size_t index, std::string_view instruction,
                   std::span<const BeginAttribute> begin_attributes, std::span<const NodeId> result) {
  const std::vector<NodeId> moved = to_vector(result);
  const Document code = field_code(instruction, begin_attributes);
  const std::size_t runs = doc.import_all_at(code, code.children(code.root()), parent, index).size();
  doc.move_nodes(moved, parent, index + runs - 1);
}

void expand_field(Document& doc, NodeId field) {
  const auto [parent, index] = doc.position(field);
  if (!parent) throw Error::invalid("Field has no container");
  const xml::Element* element = doc.find_element(field);
  if (element == nullptr) throw Error::invalid("Expected a field element");
  const std::optional<std::string_view> instruction = element->attribute(ns::w, "instr");
  if (!instruction) throw Error::invalid("Simple field has no instruction");
  if (paragraph(doc, field).has_partial_field()) throw Error::unsupported("Range crosses a field boundary");

  std::vector<BeginAttribute> attributes;
  for (const std::string_view local : {"dirty", "fldLock"}) {
    if (const auto value = element->attribute(ns::w, local)) {
      attributes.push_back({local, std::string(*value)});
    }
  }
  complex_field(doc, *parent, index, *instruction, attributes, doc.children(field));
  doc.remove(field);
}

}  // namespace tavix::text
