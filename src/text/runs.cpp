#include "text/runs.hpp"

#include "platform/ascii.hpp"
#include "platform/containers.hpp"
#include "platform/scanning.hpp"
#include "platform/unicode.hpp"
#include "text/projection.hpp"
#include "text/word.hpp"

namespace tavix::text {
namespace {

constexpr ascii::ByteSet line_ends("\n\r");
constexpr ascii::ByteSet tabs("\t\v");

void preserve_space(Document& doc, NodeId id) { doc.set_attribute(id, ns::xml, "space", "preserve", "xml"); }

void set_preserved_text(Document& doc, NodeId id, std::string_view text) {
  doc.set_text(id, text);
  preserve_space(doc, id);
}

}  // namespace

Document run_shell(const Document& doc, std::optional<NodeId> template_) {
  return shell(doc, template_, template_ ? children_named(doc, *template_, "rPr") : std::vector<NodeId>());
}

void add_text_element(Document& doc, NodeId run, std::string_view local, std::string_view text) {
  set_preserved_text(doc, doc.add(run, word_element(local)), text);
}

Document run_text(const Document& doc, std::optional<NodeId> template_, std::string_view text) {
  if (line_ends.find_in(text) < text.size()) {
    throw Error::unsupported("Paragraph insertion/joining is unsupported; use \\v for a line break");
  }
  Document run = run_shell(doc, template_);
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t tab = tabs.find_in(text, from);
    if (tab > from) add_text_element(run, run.root(), "t", text.substr(from, tab - from));
    if (tab < text.size()) run.add(run.root(), word_element(text[tab] == '\t' ? "tab" : "br"));
    from = tab + 1;
  }
  return run;
}

Document run_text(std::string_view text) { return run_text(Document(), std::nullopt, text); }

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (const auto line = take_until(text, "\n")) lines.push_back(*line);
  lines.push_back(text);
  return lines;
}

NodeId split_run(Document& doc, NodeId run, std::size_t length) {
  const auto [parent, index] = doc.position(run);
  if (!parent) throw Error::invalid("Run has no paragraph");
  const NodeId second = doc.copy(run, *parent, index + 1);
  const std::vector<NodeId> originals = to_vector(doc.children(run));
  const std::vector<NodeId> copies = to_vector(doc.children(second));

  std::vector<NodeId> surplus;
  std::size_t before = 0;
  for (std::size_t i = 0; i < originals.size(); ++i) {
    if (name(doc, originals[i]) == "rPr") continue;
    const std::string shown = token(doc, originals[i]);
    const std::size_t after = before + unicode::length(shown);
    if (before >= length) {
      surplus.push_back(originals[i]);
    } else if (after <= length) {
      surplus.push_back(copies[i]);
    } else {
      const std::size_t cut = unicode::byte_offset(shown, length - before);
      set_preserved_text(doc, originals[i], std::string_view(shown).substr(0, cut));
      set_preserved_text(doc, copies[i], std::string_view(shown).substr(cut));
    }
    before = after;
  }
  doc.remove_all(surplus);
  return second;
}

}  // namespace tavix::text
