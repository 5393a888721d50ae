#include "text/paragraph_edits.hpp"

#include <algorithm>
#include <iterator>
#include <ranges>
#include <vector>

#include "text/checks.hpp"
#include "text/isolate.hpp"
#include "text/revision_markup.hpp"
#include "text/word.hpp"

namespace tavix::text {
namespace {

/// Appends the first `count` children of a paragraph, less its properties, to `content`.
void collect_content(const Document& doc, NodeId paragraph, std::size_t count, std::vector<NodeId>& content) {
  const std::optional<NodeId> properties = unique_child(doc, paragraph, "pPr");
  std::ranges::copy_if(doc.children(paragraph) | std::views::take(count), std::back_inserter(content),
                       [&](NodeId id) { return id != properties; });
}

NodeId insert_twin(Document& doc, const Document& template_, NodeId parent, std::size_t index) {
  const NodeId twin = doc.import_at(template_, parent, index);
  remove_paragraph_ids(doc, twin);
  doc.remove_all(marks(doc, twin));
  return twin;
}

}  // namespace

Document paragraph_shell(const Document& doc, NodeId paragraph) {
  const std::optional<NodeId> properties = child(doc, paragraph, "pPr");
  return properties ? shell(doc, paragraph, {&*properties, 1}) : shell(doc, paragraph);
}

NodeId split_at(Document& doc, NodeId paragraph, std::size_t position, const Document* template_) {
  const auto [parent, index] = doc.position(paragraph);
  if (!parent) throw Error::invalid("Paragraph has no parent");
  std::vector<NodeId> front;
  collect_content(doc, paragraph, position, front);

  const NodeId twin = template_ != nullptr
                          ? insert_twin(doc, *template_, *parent, index)
                          : insert_twin(doc, paragraph_shell(doc, paragraph), *parent, index);
  doc.move_nodes(front, twin, doc.children(twin).size());
  return twin;
}

void move_content(Document& doc, std::span<const NodeId> paragraphs, NodeId survivor) {
  const std::size_t position = content_start(doc, survivor);
  std::vector<NodeId> content;
  for (const NodeId id : paragraphs) collect_content(doc, id, doc.children(id).size(), content);
  doc.move_nodes(content, survivor, position);
}

std::pair<NodeId, NodeId> split(const Xml& xml, NodeId paragraph, std::size_t offset) {
  return xml.edit([&](Document& doc) {
    check_paragraph(doc, paragraph, Keep::nothing);
    const Projection projection = text::paragraph(doc, paragraph);
    if (offset > projection.length) throw_outside_story();
    preflight(doc, paragraph, projection, offset, offset);
    return std::pair(split_at(doc, paragraph, boundary(doc, paragraph, offset)), paragraph);
  });
}

NodeId join_pair(const Xml& xml, NodeId first, NodeId second) {
  xml.edit([&](Document& doc) {
    check_paragraph(doc, first, Keep::nothing);
    check_paragraph(doc, second, Keep::nothing);
    if (!adjacent(doc, first, second)) {
      throw Error::unsupported("Only adjacent paragraphs in the same container can be joined");
    }
    move_content(doc, {&first, 1}, second);
    doc.remove(first);
  });
  return second;
}

}  // namespace tavix::text
