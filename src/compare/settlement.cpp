#include "compare/settlement.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <ranges>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "compare/pairing.hpp"
#include "revisions/checker.hpp"
#include "revisions/inspection.hpp"
#include "text/word.hpp"

namespace tavix::compare {
namespace {

/// The markers of a document in order, by the tracked change that holds them.
struct Markers {
  std::vector<NodeId> kept;
  std::vector<NodeId> inserted;
  std::vector<NodeId> deleted;
};

std::optional<NodeId> enclosing_change(const Document& doc, NodeId id) {
  return text::enclosing(doc, id, {"ins", "del"});
}

Markers find_markers(const Document& doc, std::initializer_list<std::string_view> names) {
  Markers found;
  for (const NodeId id : doc.descendants(doc.root())) {
    if (!is_one_of(text::name(doc, id), names)) continue;
    const std::optional<NodeId> change = enclosing_change(doc, id);
    if (change) {
      (text::name(doc, *change) == "ins" ? found.inserted : found.deleted).push_back(id);
    } else {
      found.kept.push_back(id);
    }
  }
  return found;
}

bool starts_bookmark(const Document& doc, NodeId id) { return text::name(doc, id) == "bookmarkStart"; }

/// Returns the names of the bookmarks.
StringSet renumber(Document& doc, std::span<const NodeId> markers, revisions::Metadata& metadata) {
  StringSet names;
  StringMap<std::string> new_ids;
  for (const NodeId marker : markers) {
    if (!starts_bookmark(doc, marker)) continue;
    names.emplace(attribute(doc, marker, "name"));
    new_ids.insert_or_assign(std::string(attribute(doc, marker, "id")), std::to_string(metadata.draw_id()));
  }
  for (const NodeId marker : markers) {
    if (const std::string* id = find_value(new_ids, attribute(doc, marker, "id"))) {
      doc.set_attribute(marker, ns::w, "id", *id);
    }
  }
  return names;
}

void remove_named(Document& doc, std::vector<NodeId> markers, const StringSet& names) {
  StringSet ids;
  for (const NodeId marker : markers) {
    if (starts_bookmark(doc, marker) && names.contains(attribute(doc, marker, "name"))) {
      ids.emplace(attribute(doc, marker, "id"));
    }
  }
  std::erase_if(markers, [&](NodeId marker) { return !ids.contains(attribute(doc, marker, "id")); });
  doc.remove_all(markers);
}

Markers find_references(const Document& doc) {
  return find_markers(doc, {"commentRangeStart", "commentRangeEnd", "commentReference", "footnoteReference",
                            "endnoteReference"});
}

/// The name and id by which a reference is the same in both documents.
using Identity = std::pair<std::string, std::string>;

Identity identity(const Document& doc, NodeId reference) {
  return {std::string(text::name(doc, reference)), std::string(attribute(doc, reference, "id"))};
}

std::set<Identity> identities(const Document& doc, std::span<const NodeId> references) {
  const auto all = std::views::transform(references, [&](NodeId id) { return identity(doc, id); });
  return {all.begin(), all.end()};
}

/// Takes its run along, if that holds nothing else.
void drop(Document& doc, NodeId reference) {
  const NodeId parent = *doc.parent(reference);
  doc.remove(reference);
  const auto is_properties = [&](NodeId id) { return text::name(doc, id) == "rPr"; };
  if (text::name(doc, parent) == "r" && std::ranges::all_of(doc.element_children(parent), is_properties)) {
    doc.remove(parent);
  }
}

/// Puts a tracked copy of a reference, in a run like its own, right after the deletion that holds it.
void insert_again(Document& doc, NodeId reference, revisions::Metadata& metadata) {
  const NodeId run = *doc.parent(reference);
  std::vector<NodeId> content = text::children_named(doc, run, "rPr");
  content.push_back(reference);
  const Document insertion = metadata.element("ins", text::shell(doc, run, content));
  const auto [paragraph, index] = doc.position(*enclosing_change(doc, reference));
  doc.import_at(insertion, *paragraph, index + 1);
}

}  // namespace

void settle_bookmarks(Document& doc, revisions::Metadata& metadata) {
  // A deletion takes only runs, so no bookmark is in one.
  Markers markers = find_markers(doc, {"bookmarkStart", "bookmarkEnd"});
  remove_named(doc, std::move(markers.kept), renumber(doc, markers.inserted, metadata));
}

void settle_references(const Context& context, revisions::Metadata& metadata) {
  Document& doc = context.copy;
  const Markers references = find_references(doc);
  std::set<Identity> standing = identities(doc, references.kept);
  for (const NodeId reference : references.inserted) {
    if (!standing.insert(identity(doc, reference)).second) drop(doc, reference);
  }

  if (references.deleted.empty()) return;
  const std::set<Identity> wanted = identities(context.revised, find_references(context.revised).kept);
  for (const NodeId reference : std::views::reverse(references.deleted)) {
    const Identity deleted = identity(doc, reference);
    if (wanted.contains(deleted) && standing.insert(deleted).second) insert_again(doc, reference, metadata);
  }
}

void check_resolvable(const Document& doc) {
  const Markers field_data = find_markers(doc, {"ffData", "fldData"});
  if (!field_data.inserted.empty() || !field_data.deleted.empty()) refuse_fields();
  revisions::Checker checker(doc);
  for (const auto& [id, successor] : revisions::collect_with_successors(doc, doc.root())) {
    checker.check(id, successor);
  }
}

}  // namespace tavix::compare
