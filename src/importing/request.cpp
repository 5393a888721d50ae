#include "importing/request.hpp"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "platform/containers.hpp"
#include "text/checks.hpp"
#include "text/word.hpp"
#include "xml/cache.hpp"

namespace tavix::importing {
namespace {

/// What is known of the blocks in one part.
struct Selected {
  std::unordered_set<NodeId> blocks;
  text::ProvenContexts proven;
};

void check_block(const Document& doc, NodeId id, Selected& selected) {
  if (!is_one_of(text::name(doc, id), {"p", "tbl"})) {
    throw Error::invalid("Import accepts paragraph/table blocks");
  }
  text::context(doc, id, &selected.proven);
  if (!selected.blocks.insert(id).second) throw Error::invalid("Import selection contains duplicate blocks");
}

void check_not_nested(const Document& doc, NodeId id, const Selected& selected) {
  for (const NodeId ancestor : doc.ancestors(id)) {
    if (selected.blocks.contains(ancestor)) throw Error::invalid("Import selection contains nested blocks");
  }
}

/// The `w:sectPr` elements of a tree, kept with it, so that finding where a body's content ends does not cost
/// a walk through the body.
class Sections {
 public:
  explicit Sections(const Document& doc) : slots_(doc.slot_count()) {
    for (const NodeId id : doc.descendants(doc.root())) refresh(doc, id);
  }

  void refresh(const Document& doc, NodeId id) {
    if (doc.is(id, ns::w, "sectPr")) {
      sections_.insert(id);
    } else {
      sections_.erase(id);
    }
  }

  /// What reading it again costs: a walk through the whole tree, however few sections it finds.
  std::size_t size() const noexcept { return slots_; }

  bool operator==(const Sections& other) const { return sections_ == other.sections_; }

  /// The first `w:sectPr` child of `parent`, if any.
  std::optional<NodeId> first_in(const Document& doc, NodeId parent) const {
    std::optional<NodeId> only;
    for (const NodeId section : sections_) {
      if (doc.parent(section) != parent) continue;
      if (only) return text::child(doc, parent, "sectPr");  // Several, as a walk meets them.
      only = section;
    }
    return only;
  }

 private:
  std::unordered_set<NodeId> sections_;
  std::size_t slots_;  ///< Of the tree when it was read.
};

std::size_t default_position(const Document& doc, NodeId parent) {
  const std::optional<NodeId> section = xml::walk_then_consult<Sections>(
      doc, [&] { return text::child(doc, parent, "sectPr"); },
      [&](const Sections& sections) { return sections.first_in(doc, parent); });
  if (!section) return doc.children(parent).size();
  const std::span<const NodeId> children = doc.children(parent);
  return children.back() == *section ? children.size() - 1 : doc.position(*section).index;
}

bool any_element(const Document& doc, std::span<const NodeId> ids) {
  return std::ranges::any_of(ids, [&](NodeId id) { return doc.find_element(id) != nullptr; });
}

}  // namespace

std::string_view part_of(const PackageData& data, const Xml& tree) {
  const xml::XmlRead live = tree.read();
  return data.owner(tree);
}

std::vector<std::string_view> check_selection(const PackageData& source, std::span<const Block> blocks) {
  std::vector<std::string_view> parts;
  std::map<std::string_view, Selected> selected;
  for (const Block& block : blocks) {
    parts.push_back(part_of(source, block.xml));
    check_block(*block.xml.read(), block.id, selected[parts.back()]);
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    check_not_nested(*blocks[i].xml.read(), blocks[i].id, selected[parts[i]]);
  }
  return parts;
}

std::size_t Placement::position_in(const Document& doc) const {
  const std::string_view container = text::name(doc, parent);
  if (!is_one_of(container, {"body", "hdr", "ftr", "tc"})) {
    throw Error::invalid("Import destination must be a body, header, footer or table cell");
  }
  text::context(doc, parent);

  const std::span<const NodeId> children = doc.children(parent);
  const std::size_t position = index ? *index : default_position(doc, parent);
  if (position > children.size()) throw Error::invalid("Invalid import index");
  if (container == "tc" && !ends_in_paragraph && !any_element(doc, children.subspan(position))) {
    throw Error::invalid("A table cell must end in a paragraph; insert before its final paragraph");
  }
  return position;
}

}  // namespace tavix::importing
