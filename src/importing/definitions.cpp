#include "importing/definitions.hpp"

#include "definitions/numbering_index.hpp"
#include "definitions/parts.hpp"
#include "definitions/style_index.hpp"
#include "package_schema/declared.hpp"
#include "text/word.hpp"

namespace tavix::importing {

std::string_view part_type_of(Kind kind) {
  return kind == Kind::numbering ? definitions::numbering_part : definitions::styles_part;
}

Carried Definitions::style(std::string_view id) {
  Entry& entry = style_entry(id);
  if (entry.new_id) return {*entry.new_id, std::nullopt};

  entry.new_id = identifiers_.style_ids.fresh(id);
  const Staged style = copy(Kind::styles, entry.node);
  style.set_word_attribute("styleId", *entry.new_id);
  style.doc->remove_attribute(style.id, ns::w, "default");
  rename_style(style);
  return {*entry.new_id, style};
}

Carried Definitions::num(std::int64_t id) {
  return id == 0 ? Carried{"0", std::nullopt} : numbering(nums_, identifiers_.nums, id);
}

Carried Definitions::abstract_num(std::int64_t id) {
  return numbering(abstract_nums_, identifiers_.abstract_nums, id);
}

Carried Definitions::numbering(AskedNumbering& index, IdSpace& ids, std::int64_t id) {
  Entry& entry = numbering_entry(index, id);
  if (entry.new_id) return {*entry.new_id, std::nullopt};

  entry.new_id = ids.allocate();
  const Staged definition = copy(Kind::numbering, entry.node);
  definition.set_word_attribute(index.attribute, *entry.new_id);
  if (definition.word_attribute("durableId")) {
    definition.set_word_attribute("durableId", identifiers_.durables.allocate());
  }
  return {*entry.new_id, definition};
}

void Definitions::rename_style(const Staged& style) {
  const std::optional<NodeId> child = text::unique_child(*style.doc, style.id, "name");
  if (!child) return;
  const Staged name = style.with_id(*child);
  const std::optional<std::string_view> value = name.word_attribute("val");
  if (!value) throw Error::invalid("Style name has no value");
  name.set_word_attribute("val", identifiers_.style_names.fresh(*value));
}

Definitions::Entry& Definitions::style_entry(std::string_view id) {
  if (Entry* known = find_value(styles_, id)) return *known;
  const xml::XmlRead doc = source_part(Kind::styles).xml.read();
  const xml::NameCensus::Held found = definitions::StyleIndex::styles_with_id(*doc, id);
  if (found.count == 0) throw Error::invalid("Missing style {}", id);
  if (found.count > 1) throw Error::invalid("Ambiguous style {}", id);
  return styles_.emplace(std::string(id), Entry{.node = found.any}).first->second;
}

Definitions::Entry& Definitions::numbering_entry(AskedNumbering& index, std::int64_t id) {
  if (Entry* known = find_value(index.entries, id)) return *known;
  const xml::XmlRead doc = source_part(Kind::numbering).xml.read();
  const std::optional<NodeId> found = definitions::find_list(*doc, index.field, id);
  if (!found) throw Error::invalid("Missing {} numbering definition", index.element);
  return index.entries.emplace(id, Entry{.node = *found}).first->second;
}

const Definitions::SourcePart& Definitions::source_part(Kind kind) {
  std::optional<SourcePart>& part = parts_[kind];
  if (!part) {
    const std::optional<std::string> uri = package_schema::declared_uri(source_, part_type_of(kind));
    if (!uri) throw Error::invalid("Missing {} part", part_type_of(kind));
    part = SourcePart{*uri, source_.load_xml(*uri)};
  }
  return *part;
}

Staged Definitions::copy(Kind kind, NodeId id) {
  const SourcePart& part = source_part(kind);
  return staging_.copy(*part.xml.read(), id, part.uri, kind);
}

}  // namespace tavix::importing
