#include "comments/roots.hpp"

#include <map>

#include "definitions/parts.hpp"
#include "platform/containers.hpp"
#include "text/word.hpp"
#include "xml/characters.hpp"
#include "xml/records.hpp"

namespace tavix::comments {
namespace {

/// A name in the namespace of a part. Records share their names, which makes reading all of them cheap.
const xml::Name& name_in(Kind kind, std::string_view local) {
  thread_local std::map<std::pair<Kind, std::string>, xml::Name> names;
  const Layout& layout = layout_of(kind);
  return names.try_emplace({kind, std::string(local)}, layout.uri, local, layout.prefix).first->second;
}

}  // namespace

std::string_view part_type(Kind kind) noexcept { return layout_of(kind).part_type; }

Document new_record(Kind kind, Attributes attributes) {
  Document record = Document::from_element(xml::Element::declaring(name_in(kind, layout_of(kind).record)));
  for (const auto& [local, value] : attributes) {
    xml::check_attribute_value(value);
    record.element_mut(record.root()).attributes.push_back({name_in(kind, local), std::string(value)});
  }
  return record;
}

Roots::Roots(PackageData& data) {
  for (std::size_t kind = 0; kind < trees_.size(); ++kind) {
    trees_[kind] = definitions::part_xml(data, layout_of(static_cast<Kind>(kind)).part_type);
  }
}

void Roots::check_keys_unique(std::string_view label) const {
  if (!has(Kind::comments)) return;
  const xml::XmlRead doc = (*this)[Kind::comments].read();
  if (with_part_index(*doc, Kind::comments,
                      [](const PartIndex& index) { return index.has_duplicates("key"); })) {
    throw Error::invalid("Ambiguous {}", label);
  }
}

std::vector<NodeId> Roots::records(Kind kind, std::string_view local, std::string_view value) const {
  if (!has(kind) || value.empty()) return {};
  const xml::XmlRead doc = (*this)[kind].read();
  std::vector<NodeId> found = with_part_index(
      *doc, kind, [&](const PartIndex& index) { return to_vector(index.records(local, value)); });
  xml::sort_records(*doc, found);
  return found;
}

std::optional<NodeId> Roots::only_record(Kind kind, std::string_view field, std::string_view value,
                                         std::string_view label) const {
  if (!has(kind) || value.empty()) return std::nullopt;
  const xml::XmlRead doc = (*this)[kind].read();
  return with_part_index(*doc, kind,
                         [&](const PartIndex& index) { return only(index.records(field, value), label); });
}

std::optional<NodeId> Roots::only(std::span<const NodeId> found, std::string_view label) {
  if (found.empty()) return std::nullopt;
  if (found.size() > 1) throw Error::invalid("Ambiguous {}", label);
  return found.front();
}

std::optional<std::string> Roots::attribute(Kind kind, NodeId record, std::string_view local) const {
  return (*this)[kind].attribute(record, layout_of(kind).uri, local);
}

}  // namespace tavix::comments
