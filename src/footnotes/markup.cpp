#include "footnotes/markup.hpp"

#include <fmt/core.h>

#include "definitions/markup.hpp"
#include "footnotes/styles.hpp"
#include "text/runs.hpp"
#include "text/word.hpp"
#include "xml/parser.hpp"

namespace tavix::footnotes {
namespace {

using definitions::append;

/// A run in the reference style, whose last child is an empty element of that name.
Document mark_run(std::string_view mark) {
  Document run = text::word_document("r");
  definitions::append_value(run, append(run, run.root(), "rPr"), "rStyle", reference_style);
  append(run, run.root(), mark);
  return run;
}

void give_default_style(Document& doc, NodeId paragraph) {
  const NodeId properties = definitions::ensure(doc, paragraph, "pPr");
  if (!text::unique_child(doc, properties, "pStyle")) {
    definitions::set_value(doc, properties, "pStyle", text_style);
  }
}

void open_with_mark(Document& doc, NodeId paragraph) {
  std::size_t index = doc.position(definitions::ensure(doc, paragraph, "pPr")).index;
  for (const Document& run : {mark_run("footnoteRef"), text::run_text(" ")}) {
    doc.import_at(run, paragraph, ++index);
  }
}

}  // namespace

Document separator_note(std::string_view kind, std::int64_t number) {
  return xml::parse(fmt::format(R"(<w:footnote xmlns:w="{0}" w:type="{1}" w:id="{2}"><w:p>)"
                                R"(<w:pPr><w:{3}/></w:pPr><w:r><w:{1}/></w:r></w:p></w:footnote>)",
                                ns::w, kind, number, single_spacing));
}

std::vector<Document> parse_blocks(std::span<const Bytes> blocks) {
  std::vector<Document> parsed = xml::parse_all(blocks);
  if (parsed.empty() || text::name(parsed.front(), parsed.front().root()) != "p") {
    parsed.insert(parsed.begin(), text::word_document("p"));
  }
  return parsed;
}

Document regular_note(std::int64_t number, std::span<const Document> blocks) {
  // Schema order depends on types, and a `w:footnote` has its type only by the part that it stands in.
  Document part = text::word_document("footnotes");
  const NodeId note = append(part, part.root(), "footnote");
  definitions::set_word_attribute(part, note, "id", number);
  for (const Document& block : blocks) {
    const NodeId copy = part.import_at(block, note, part.children(note).size());
    if (text::name(part, copy) == "p") give_default_style(part, copy);
  }
  open_with_mark(part, part.children(note).front());
  return part.subtree(note);
}

Document reference_run(std::int64_t number) {
  Document run = mark_run("footnoteReference");
  definitions::set_word_attribute(run, run.children(run.root()).back(), "id", number);
  return run;
}

}  // namespace tavix::footnotes
