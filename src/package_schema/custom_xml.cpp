#include "package_schema/custom_xml.hpp"

#include <fmt/core.h>

#include <cstddef>
#include <ranges>
#include <string>
#include <utility>

#include "package_schema/catalogue.hpp"
#include "platform/unicode.hpp"

namespace tavix::package_schema {
namespace {

const PartType& item_type() { return part_type("CustomXmlPart"); }
const PartType& properties_type() { return part_type("CustomXmlPropertiesPart"); }
std::string_view data_store() { return schema::namespace_of("ds"); }

/// The names of the parts of one type that hang off `source`. Lazy, so that a dangling relationship is an
/// error only when it is reached.
auto children_of(const PackageData& data, std::string_view source, const PartType& type) {
  const auto is_wanted = [&type](const Relationship& relationship) {
    return relationship.type == type.relationship_type && !relationship.is_external();
  };
  const auto part = [&data, source](const Relationship& relationship) -> std::string_view {
    return data.relationship_target(source, relationship.target);
  };
  return data.relationships(source) | std::views::filter(is_wanted) | std::views::transform(part);
}

bool has_key(const Document& properties, std::string_view key) {
  const auto id = properties.attribute(properties.root(), data_store(), "itemID");
  return id && unicode::uppercased(*id) == key;
}

std::optional<std::string_view> find_item(PackageData& data, std::string_view key) {
  for (const std::string_view item : children_of(data, data.main(), item_type())) {
    for (const std::string_view properties : children_of(data, item, properties_type())) {
      if (has_key(*data.load_xml(properties).read(), key)) return item;
    }
  }
  return std::nullopt;
}

xml::Element data_store_element(std::string_view local) {
  return xml::Element::declaring(xml::Name(data_store(), local, "ds"));
}

Bytes item_properties(std::string_view key, std::optional<std::string_view> schema_uri) {
  Document doc = Document::from_element(data_store_element("datastoreItem"));
  doc.set_attribute(doc.root(), data_store(), "itemID", key);
  if (schema_uri) {
    const NodeId references = doc.add(doc.root(), data_store_element("schemaRefs"));
    doc.set_attribute(doc.add(references, data_store_element("schemaRef")), data_store(), "uri", *schema_uri);
  }
  return Bytes(doc.serialize());
}

/// The names of an item and of its properties, under the smallest number that leaves both free.
std::pair<std::string, std::string> free_uris(const PackageData& data) {
  for (std::size_t number = 1;; ++number) {
    std::pair uris(fmt::format("/customXml/item{}.xml", number),
                   fmt::format("/customXml/itemProps{}.xml", number));
    if (!data.is_taken(uris.first) && !data.is_taken(uris.second)) return uris;
  }
}

std::string add_item(PackageData& data, const Bytes& content, const Bytes& properties) {
  const auto [item_uri, properties_uri] = free_uris(data);
  data.add_part(item_uri, "application/xml", content);
  data.add_part(properties_uri, properties_type().content_type.value(), properties);
  data.add_relationship(item_uri, properties_type().relationship_type.value(), properties_uri,
                        TargetMode::internal);
  data.add_relationship(data.main(), item_type().relationship_type.value(), item_uri, TargetMode::internal);
  return item_uri;
}

}  // namespace

Part set_custom_xml(const Package& package, std::string_view item_id, const Bytes& content,
                    std::optional<std::string_view> schema_uri) {
  const std::string key = unicode::uppercased(item_id);
  return package.part(package.lock([&](PackageData& data) {
    const auto item = find_item(data, key);
    if (!item) return add_item(data, content, item_properties(key, schema_uri));
    data.replace_part(*item, content);
    return std::string(*item);
  }));
}

}  // namespace tavix::package_schema
