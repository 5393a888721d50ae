#include "definitions/levels.hpp"

#include "definitions/markup.hpp"
#include "schema/enums.hpp"
#include "text/word.hpp"

namespace tavix::definitions {
namespace {

constexpr std::int64_t indent_step = 720;

bool is_number_format(std::string_view format) {
  const schema::Enum* formats =
      schema::enum_by_name("DocumentFormat.OpenXml.Wordprocessing.NumberFormatValues");
  expect(formats != nullptr, "the model lists the number formats");
  return formats->permits(format);
}

std::int64_t indent_of(const Level& level, std::int64_t index) {
  return level.indent.value_or(indent_step * (index + 1));
}

std::string text_of(const Level& level, std::int64_t index) {
  if (level.text) return *level.text;
  return level.format == "bullet" ? "•" : fmt::format("%{}.", index + 1);
}

/// Throws unless `level` can stand as the level `index` of a new definition.
void check_new_level(const Level& level, std::int64_t index) {
  if (!is_number_format(level.format)) throw Error::invalid("Unknown numbering format");
  check_range("start", level.start);
  check_range("indent", indent_of(level, index));
  check_range("hanging", level.hanging);
  if (level.restart) check_range("restart", *level.restart, index);
}

void append_indentation(Document& doc, NodeId lvl, std::int64_t left, std::int64_t hanging) {
  const NodeId properties = append(doc, lvl, "pPr");
  const NodeId tab = append_value(doc, append(doc, properties, "tabs"), "tab", "num");
  set_word_attribute(doc, tab, "pos", left);
  const NodeId ind = append(doc, properties, "ind");
  set_word_attribute(doc, ind, "left", left);
  set_word_attribute(doc, ind, "hanging", hanging);
}

void append_level(Document& doc, const Level& level, std::int64_t index) {
  const NodeId lvl = append(doc, doc.root(), "lvl");
  set_word_attribute(doc, lvl, "ilvl", index);
  append_value(doc, lvl, "start", level.start);
  append_value(doc, lvl, "numFmt", level.format);
  if (level.restart) append_value(doc, lvl, "lvlRestart", *level.restart);
  append_value(doc, lvl, "lvlText", text_of(level, index));
  append_value(doc, lvl, "lvlJc", "left");
  append_indentation(doc, lvl, indent_of(level, index), level.hanging);
}

}  // namespace

Document abstract_numbering(std::span<const Level> levels) {
  if (levels.empty() || std::ssize(levels) > max_levels) {
    throw Error::invalid("Numbering needs 1–9 Level values");
  }
  Document doc = text::word_document("abstractNum");
  append_value(doc, doc.root(), "multiLevelType", levels.size() == 1 ? "singleLevel" : "multilevel");
  for (std::int64_t index = 0; const Level& level : levels) {
    check_new_level(level, index);
    append_level(doc, level, index++);
  }
  return doc;
}

}  // namespace tavix::definitions
