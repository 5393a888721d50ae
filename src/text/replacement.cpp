#include "text/replacement.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/containers.hpp"
#include "text/isolate.hpp"
#include "text/paragraph_edits.hpp"
#include "text/revision_markup.hpp"
#include "text/runs.hpp"
#include "text/word.hpp"
#include "text/word_ids.hpp"

namespace tavix::text {
namespace {

/// A place between two children of a paragraph.
struct Cursor {
  NodeId paragraph;
  std::size_t position;
};

/// The nodes that inserting `lines` takes, when each new paragraph takes `paragraph_size`.
std::size_t nodes_needed(std::span<const Line> lines, std::size_t paragraph_size) {
  std::size_t count = (lines.size() - 1) * paragraph_size;
  for (const Line& line : lines) {
    for (const Document& piece : line) count += piece.slot_count();
  }
  return count;
}

void remove_runs(Document& doc, std::span<const Isolated> parts) {
  for (const Isolated& part : parts) doc.remove_all(part.nodes);
}

/// Joins the paragraphs of `parts` into the last, and returns where the first part starts then.
Cursor join_parts(Document& doc, std::span<const Isolated> parts) {
  const Isolated& first = parts.front();
  if (parts.size() == 1) return {first.paragraph, first.start};

  const NodeId survivor = parts.back().paragraph;
  const std::size_t kept = std::ranges::count_if(doc.children(first.paragraph).first(first.start),
                                                 [&](NodeId id) { return name(doc, id) != "pPr"; });
  const Cursor cursor{survivor, content_start(doc, survivor) + kept};

  std::vector<NodeId> emptied;
  for (const Isolated& part : parts.first(parts.size() - 1)) emptied.push_back(part.paragraph);
  move_content(doc, emptied, survivor);
  doc.remove_all(emptied);
  return cursor;
}

/// Each new paragraph has a copy of its model's formatting history, which must not repeat that history's ids.
void renumber_history(Document& doc, std::span<const NodeId> paragraphs) {
  RevisionIds ids(doc);
  for (const NodeId paragraph : paragraphs) {
    for (const NodeId id : to_vector(doc.descendants(child(doc, paragraph, "pPr").value()))) {
      if (is_revision(doc, id) && doc.attribute(id, ns::w, "id")) {
        doc.set_attribute(id, ns::w, "id", std::to_string(ids.draw()));
      }
    }
  }
}

void insert_lines(Document& doc, Cursor cursor, std::span<const Line> lines,
                  const Document& paragraph_template) {
  std::vector<NodeId> made;
  for (const Line& line : lines) {
    for (const Document& piece : line) {
      doc.import_at(piece, cursor.paragraph, cursor.position++);
    }
    if (&line == &lines.back()) break;
    made.push_back(split_at(doc, cursor.paragraph, cursor.position, &paragraph_template));
    cursor.position = content_start(doc, cursor.paragraph);
  }
  if (holds_revision(paragraph_template, paragraph_template.root())) renumber_history(doc, made);
}

}  // namespace

Replacement prepare_replacement(const Document& doc, NodeId story, std::size_t start, std::size_t end,
                                std::string_view text) {
  if (text.find('\r') != std::string_view::npos) throw Error::invalid("Use \\n for paragraph boundaries");
  const std::vector<std::string_view> lines = split_lines(text);
  Replacement plan{prepare_parts(doc, story, start, end, lines.size() > 1 ? Lines::multiline : Lines::single),
                   std::vector<Line>(lines.size())};
  const std::optional<NodeId> template_ = plan.parts.selections.front().template_;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].empty()) plan.lines[i].push_back(run_text(doc, template_, lines[i]));
  }
  return plan;
}

void carry_out(Document& doc, const Replacement& plan) {
  const std::vector<Selection>& selections = plan.parts.selections;
  const Document paragraph_template =
      plan.lines.size() > 1 ? paragraph_shell(doc, selections.front().paragraph) : Document();
  const std::vector<Isolated> parts = isolate_for_removal(doc, selections, References::keep_all);

  // Nothing is rolled back, so the old text must not go unless the new text fits.
  doc.capacity(nodes_needed(plan.lines, paragraph_template.slot_count()));
  remove_runs(doc, parts);
  insert_lines(doc, join_parts(doc, parts), plan.lines, paragraph_template);
}

}  // namespace tavix::text
