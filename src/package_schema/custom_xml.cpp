#include "package_schema/custom_xml.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

#include "package_schema/catalogue.hpp"
#include "platform/containers.hpp"
#include "platform/unicode.hpp"
#include "xml/cache.hpp"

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

/// What the items of a package are read from: the package, and the properties parts that were read, whose
/// edits the package's revision does not count. Their count is read once, when a call starts and before any
/// tree is, so that an edit which comes while they are read is seen by the next call.
struct ItemsSource {
  PackageData& data;
  const xml::EditCounter& edits;  ///< Of the properties parts read.
  std::uint64_t edits_seen = edits->load(std::memory_order_acquire);

  /// Both counts only rise, so that their sum moves whenever either does.
  std::uint64_t revision() const noexcept { return data.revision() + edits_seen; }
};

/// The items of a package in the order in which a search meets them, with the keys of those read so far: read
/// no further than the searches asked for.
class CustomXmlItems {
 public:
  CustomXmlItems(const ItemsSource& source, std::string_view key) {
    for (const Relationship& relationship : source.data.relationships(source.data.main())) {
      if (is_relationship_of(relationship, item_type())) targets_.push_back(relationship.target);
    }
    serve(source, key);
  }

  /// The data part of the first item with that key, if `serves` it.
  const std::string* find(std::string_view key) const {
    const Item* item = find_value(keys_, key);
    return item == nullptr ? nullptr : &item->part;
  }

  bool serves(std::string_view key) const { return find(key) != nullptr || read_ == targets_.size(); }

  /// Reads the items up to the first with that key.
  void serve(const ItemsSource& source, std::string_view key) {
    for (; read_ < targets_.size(); ++read_) {
      if (read_item(source, key)) return;
    }
  }

  /// After an item was added, with a relationship to `target` from the main part.
  void added(std::string target) { targets_.push_back(std::move(target)); }

  /// Whether `part` is one of the properties parts read.
  bool has_read(std::string_view part) const { return properties_.contains(part); }

  /// The same items, and the same first item of each key among the items that both read.
  bool operator==(const CustomXmlItems& other) const {
    const std::size_t both = std::min(read_, other.read_);
    const auto read_by_both = [both](const StringMap<Item>& keys) {
      std::map<std::string_view, const Item*> read;
      for (const auto& [key, item] : keys) {
        if (item.index < both) read.emplace(key, &item);
      }
      return read;
    };
    const auto mine = read_by_both(keys_);
    const auto theirs = read_by_both(other.keys_);
    return targets_ == other.targets_ && std::ranges::equal(mine, theirs, [](const auto& a, const auto& b) {
             return a.first == b.first && a.second->part == b.second->part;
           });
  }

 private:
  struct Item {
    std::string part;   ///< The data part.
    std::size_t index;  ///< In `targets_`.
  };

  /// Notes the keys of the item `read_` up to the first that is `key`, and then gives true.
  bool read_item(const ItemsSource& source, std::string_view key) {
    const std::string& item = source.data.relationship_target(source.data.main(), targets_[read_]);
    for (const std::string_view properties : children_of(source.data, item, properties_type())) {
      const Xml tree = source.data.load_xml(properties);
      tree.watch(source.edits);
      properties_.emplace(properties);
      const auto found = properties_key(*tree.read());
      if (!found) continue;
      keys_.try_emplace(*found, Item{item, read_});
      if (*found == key) return true;
    }
    return false;
  }

  std::vector<std::string> targets_;  ///< Of the main part's relationships to items, in order.
  std::size_t read_ = 0;              ///< Items whose keys are all held.
  StringMap<Item> keys_;              ///< The first item of each key.
  StringSet properties_;              ///< The properties parts read.
};

/// The items of a package, kept between calls. Only the package's holder of the lock reaches them.
struct KeptItems {
  xml::EditCounter edits = std::make_shared<std::atomic<std::uint64_t>>(0);
  xml::Cache<CustomXmlItems, ItemsSource> cache;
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

/// Adds an item and its properties, and gives the item's name and the target of its relationship.
std::pair<std::string, std::string> add_item(PackageData& data, const Bytes& content,
                                             const Bytes& properties) {
  const auto [item_uri, properties_uri] = free_uris(data);
  data.add_part(item_uri, "application/xml", content);
  data.add_part(properties_uri, properties_type().content_type.value(), properties);
  data.add_relationship(item_uri, properties_type().relationship_type.value(), properties_uri,
                        TargetMode::internal);
  const std::string id = data.add_relationship(data.main(), item_type().relationship_type.value(), item_uri,
                                               TargetMode::internal);
  return {item_uri, data.find_relationship(data.main(), id)->target};
}

}  // namespace

Part set_custom_xml(const Package& package, std::string_view item_id, const Bytes& content,
                    std::optional<std::string_view> schema_uri) {
  const std::string key = unicode::uppercased(item_id);
  return package.part(package.lock([&](PackageData& data) {
    auto& kept = data.annex().get<KeptItems>();
    const ItemsSource source{data, kept.edits};
    std::optional<std::string> item;
    {
      const auto items = kept.cache.get(source, std::string_view(key));
      if (const std::string* found = items->find(key)) item = *found;
    }  // Let go, so that the cache may change it in place.
    if (!item) {
      auto [uri, target] = add_item(data, content, item_properties(key, schema_uri));
      kept.cache.update(source, [&](CustomXmlItems& items) {
        items.added(std::move(target));
        return true;
      });
      return std::move(uri);
    }
    data.replace_part(*item, content);
    kept.cache.update(source, [&](const CustomXmlItems& items) { return !items.has_read(*item); });
    return std::move(*item);
  }));
}

}  // namespace tavix::package_schema
