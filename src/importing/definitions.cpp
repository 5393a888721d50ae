#include "importing/definitions.hpp"

#include "definitions/parts.hpp"
#include "package_schema/declared.hpp"
#include "text/word.hpp"

namespace tavix::importing {
namespace {

template <class Entries, class Id>
void add_entry(Entries& entries, const Id& id, NodeId node) {
  const auto [entry, is_new] = entries.try_emplace(id, typename Entries::mapped_type{.node = node});
  entry->second.is_ambiguous = !is_new;
}

}  // namespace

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

Carried Definitions::numbering(NumberingIndex& index, IdSpace& ids, std::int64_t id) {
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
  if (styles_.empty()) {
    const xml::XmlRead doc = source_part(Kind::styles).xml.read();
    for (const NodeId style : text::children_named(*doc, doc->root(), "style")) {
      if (const auto own_id = doc->attribute(style, ns::w, "styleId")) {
        add_entry(styles_, std::string(*own_id), style);
      }
    }
  }
  Entry* entry = find_value(styles_, id);
  if (entry == nullptr) throw Error::invalid("Missing style {}", id);
  if (entry->is_ambiguous) throw Error::invalid("Ambiguous style {}", id);
  return *entry;
}

Definitions::Entry& Definitions::numbering_entry(NumberingIndex& index, std::int64_t id) {
  if (index.entries.empty()) {
    const xml::XmlRead doc = source_part(Kind::numbering).xml.read();
    // Of a repeat of `id` and a malformed id, the one that stands first is the one to report.
    definitions::find_id(*doc, doc->root(), index.element, index.attribute, id);
    for (const NodeId definition : text::children_named(*doc, doc->root(), index.element)) {
      add_entry(index.entries, definitions::number(*doc, definition, index.attribute), definition);
    }
  }
  Entry* entry = find_value(index.entries, id);
  if (entry == nullptr) throw Error::invalid("Missing {} numbering definition", index.element);
  if (entry->is_ambiguous) throw Error::invalid("Multiple {} IDs", index.element);
  return *entry;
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
