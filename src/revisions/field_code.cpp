#include "revisions/field_code.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/containers.hpp"
#include "text/checks.hpp"
#include "text/fields.hpp"
#include "text/word.hpp"

namespace tavix::revisions {
namespace {

bool begins_field(const Document& doc, NodeId id) {
  return text::name(doc, id) == "fldChar" && text::word_attribute(doc, id, "fldCharType") == "begin";
}

/// The instructions of the fields that begin in `dropped`, less those that `dropped` holds as well.
std::vector<NodeId> left_behind(const Document& doc, std::span<const NodeId> dropped) {
  std::vector<NodeId> begins;
  for (const NodeId wrapper : dropped) {
    for (const NodeId run : doc.children(wrapper)) {
      if (text::name(doc, run) != "r") continue;
      std::ranges::copy_if(doc.children(run), std::back_inserter(begins),
                           [&](NodeId child) { return begins_field(doc, child); });
    }
  }
  if (begins.empty()) return {};

  const std::unordered_set<NodeId> gone(dropped.begin(), dropped.end());
  std::vector<NodeId> code = text::instructions(doc, begins);
  std::erase_if(code,
                [&](NodeId instruction) { return gone.contains(*doc.parent(*doc.parent(instruction))); });
  return code;
}

/// Refuses an instruction that stands where no edit of ours reaches.
void check_place(const Document& doc, NodeId instruction, text::ProvenContexts& proven) {
  std::optional<NodeId> holder = doc.parent(*doc.parent(instruction));
  if (is_one_of(text::name(doc, *holder), {"ins", "del", "hyperlink"})) holder = doc.parent(*holder);
  if (!holder || text::name(doc, *holder) != "p") {
    throw Error::unsupported("Revision removes a field whose code lies outside ordinary runs");
  }
  text::context(doc, *holder, &proven);
}

/// Whether the run holds nothing but properties, layout and `code`.
bool only_code(const Document& doc, NodeId run, const std::unordered_set<NodeId>& code) {
  return std::ranges::all_of(doc.children(run), [&](NodeId child) {
    const xml::Node& node = doc.node(child);
    return code.contains(child) || text::name(doc, child) == "rPr" ||
           (node.text() != nullptr && !node.is_visible_text());
  });
}

}  // namespace

std::vector<NodeId> orphaned_code(const Document& doc, std::span<const NodeId> dropped) {
  const std::vector<NodeId> code = left_behind(doc, dropped);
  if (code.empty()) return {};

  text::ProvenContexts proven;
  for (const NodeId instruction : code) check_place(doc, instruction, proven);

  const std::unordered_set<NodeId> orphaned(code.begin(), code.end());
  std::unordered_map<NodeId, bool> whole;  // Whether each run that holds some of the code goes whole.
  std::vector<NodeId> removed;
  for (const NodeId instruction : code) {
    const NodeId run = *doc.parent(instruction);
    const auto [known, first] = whole.try_emplace(run);
    if (first) known->second = only_code(doc, run, orphaned);
    if (!known->second) {
      removed.push_back(instruction);
    } else if (first) {
      removed.push_back(run);
    }
  }
  return removed;
}

}  // namespace tavix::revisions
