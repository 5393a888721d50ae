#include "package_schema/custom_xml.hpp"

#include <fmt/core.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

#include "package_schema/catalogue.hpp"
#include "platform/containers.hpp"
#include "platform/unicode.hpp"

namespace tavix::package_schema {
namespace {

const PartType& item_type() { return part_type("CustomXmlPart"); }
const PartType& properties_type() { return part_type("CustomXmlPropertiesPart"); }
std::string_view data_store() { return schema::namespace_of("ds"); }

bool is_relationship_of(const Relationship& relationship, const PartType& type) {
  return relationship.type == type.relationship_type && !relationship.is_external();
}

/// The names of the parts of one type that hang off `source`. Lazy, so that a dangling relationship is an
/// error only when it is reached.
auto children_of(const PackageData& data, std::string_view source, const PartType& type) {
  const auto is_wanted = [&type](const Relationship& relationship) {
    return is_relationship_of(relationship, type);
  };
  const auto part = [&data, source](const Relationship& relationship) -> std::string_view {
    return data.relationship_target(source, relationship.target);
  };
  return data.relationships(source) | std::views::filter(is_wanted) | std::views::transform(part);
}

/// The key of an item's properties: their id in upper case.
std::optional<std::string> properties_key(const Document& properties) {
  const auto id = properties.attribute(properties.root(), data_store(), "itemID");
  if (!id) return std::nullopt;
  return unicode::uppercased(*id);
}

/// The items of a package in the order in which a search meets them, with the keys of those read so far.
///
/// It holds while the package's revision and the properties that it read stay as they were, and otherwise
/// starts again. Only the package's holder of the lock reaches it.
class CustomXmlItems {
 public:
  /// The data part of the first item with that key. Reads no further than the search would.
  std::optional<std::string> find(PackageData& data, std::string_view key) {
    bring_up_to_date(data);
    if (const std::string* item = find_value(keys_, key)) return *item;
    for (; read_ < targets_.size(); ++read_) {
      if (auto item = read_item(data, key)) {
        revision_ = data.revision();
        return item;
      }
    }
    revision_ = data.revision();
    return std::nullopt;
  }

  /// After `find` found none, and an item was added with a relationship to `uri` from the main part.
  void added(const PackageData& data, std::string uri) {
    targets_.push_back(std::move(uri));
    revision_ = data.revision();
  }

  /// After the data part of the item that `find` gave was replaced.
  void replaced(const PackageData& data, std::string_view item) {
    if (!properties_.contains(item)) revision_ = data.revision();
  }

 private:
  void bring_up_to_date(const PackageData& data) {
    // Read before any tree is, so that an edit which comes while they are read is seen next time.
    const std::uint64_t edits = edits_->load(std::memory_order_acquire);
    if (revision_ == data.revision() && edits == edits_seen_) return;
    edits_seen_ = edits;
    revision_.reset();
    targets_.clear();
    read_ = 0;
    keys_.clear();
    properties_.clear();
    for (const Relationship& relationship : data.relationships(data.main())) {
      if (is_relationship_of(relationship, item_type())) targets_.push_back(relationship.target);
    }
  }

  /// Notes the keys of the item `read_` up to the first that is `key`, and then gives its data part.
  std::optional<std::string> read_item(PackageData& data, std::string_view key) {
    const std::string& item = data.relationship_target(data.main(), targets_[read_]);
    for (const std::string_view properties : children_of(data, item, properties_type())) {
      const Xml tree = data.load_xml(properties);
      tree.watch(edits_);
      properties_.emplace(properties);
      const auto found = properties_key(*tree.read());
      if (!found) continue;
      keys_.try_emplace(*found, item);
      if (*found == key) return item;
    }
    return std::nullopt;
  }

  xml::EditCounter edits_ = std::make_shared<std::atomic<std::uint64_t>>(0);  ///< Of the properties read.
  std::uint64_t edits_seen_ = 0;
  std::optional<std::uint64_t> revision_;  ///< Of the package, once all that is held is true of it.
  std::vector<std::string> targets_;       ///< Of the main part's relationships to items, in order.
  std::size_t read_ = 0;                   ///< Items whose keys are all held.
  StringMap<std::string> keys_;            ///< The data part of the first item of each key.
  StringSet properties_;                   ///< The properties parts read.
};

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
  const std::size_t number = data.free_number({"/customXml/item", "/customXml/itemProps"}, ".xml");
  return {fmt::format("/customXml/item{}.xml", number), fmt::format("/customXml/itemProps{}.xml", number)};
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
    auto& items = data.annex().get<CustomXmlItems>();
    auto item = items.find(data, key);
    if (!item) {
      std::string uri = add_item(data, content, item_properties(key, schema_uri));
      items.added(data, uri);
      return uri;
    }
    data.replace_part(*item, content);
    items.replaced(data, *item);
    return std::move(*item);
  }));
}

}  // namespace tavix::package_schema
