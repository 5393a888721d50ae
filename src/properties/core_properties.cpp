#include "properties/core_properties.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "package/part_names.hpp"
#include "platform/containers.hpp"
#include "properties/entries.hpp"
#include "schema/names.hpp"

namespace tavix::properties {
namespace {

using package::core_properties_content_type;
using package::core_properties_type;

/// The name of an element of the core-properties part.
struct CoreName {
  std::string_view uri() const { return schema::namespace_of(prefix); }
  bool is_date() const { return prefix == "dcterms"; }

  /// A document whose root is an empty element of this name.
  Document detached() const {
    return Document::from_element(xml::Element::declaring({uri(), local, prefix}));
  }

  std::string_view prefix;
  std::string_view local;
};

constexpr CoreName root_name{"cp", "coreProperties"};

constexpr auto core_properties = std::to_array<CoreName>({
    {"dc", "title"},
    {"dc", "subject"},
    {"dc", "creator"},
    {"dc", "language"},
    {"dc", "identifier"},
    {"dc", "description"},
    {"dcterms", "created"},
    {"dcterms", "modified"},
    {"cp", "version"},
    {"cp", "keywords"},
    {"cp", "category"},
    {"cp", "revision"},
    {"cp", "contentType"},
    {"cp", "lastPrinted"},
    {"cp", "contentStatus"},
    {"cp", "lastModifiedBy"},
});

const CoreName& core_property(std::string_view name) {
  const auto* const found = std::ranges::find(core_properties, name, &CoreName::local);
  if (found == core_properties.end()) throw Error::missing("Unknown core property {}", name);
  return *found;
}

bool is_core_property(const xml::Name& name) {
  return std::ranges::any_of(core_properties,
                             [&](const CoreName& each) { return name.is(each.uri(), each.local); });
}

std::optional<std::string> related_part(const PackageData& data) {
  const std::optional<Relationship> found = find_only(
      data.relationships(package::package_root),
      [](const Relationship& each) { return each.type == core_properties_type; },
      [] { return Error::invalid("Multiple core-properties relationships"); });
  if (!found) return std::nullopt;
  if (found->is_external()) throw Error::invalid("Core properties must be an internal part");
  return data.relationship_target(package::package_root, found->target);
}

std::string create_part(PackageData& data) {
  std::string uri = data.plainest_name("/docProps/core", ".xml");
  data.add_part(uri, core_properties_content_type, Bytes(root_name.detached().serialize()));
  data.add_relationship(package::package_root, core_properties_type, uri, TargetMode::internal);
  return uri;
}

Xml checked_tree(PackageData& data, std::string_view uri) {
  Xml tree = data.load_xml(uri);
  const xml::XmlRead doc = tree.read();
  if (data.content_type(uri) != core_properties_content_type ||
      !doc->is(doc->root(), root_name.uri(), root_name.local)) {
    throw Error::invalid("Unexpected core-properties part structure");
  }
  return tree;
}

std::optional<Xml> core_xml(const Package& package) {
  return package.lock([](PackageData& data) -> std::optional<Xml> {
    if (const std::optional<std::string> uri = related_part(data)) return checked_tree(data, *uri);
    return std::nullopt;
  });
}

Xml ensure_core_xml(const Package& package) {
  return package.lock([](PackageData& data) {
    const std::optional<std::string> uri = related_part(data);
    return checked_tree(data, uri ? *uri : create_part(data));
  });
}

void write_value(Document& doc, NodeId id, const CoreName& property, std::string_view value) {
  doc.set_text(id, value);
  if (!property.is_date()) return;
  // The value of the attribute uses this prefix, whichever the element's own name has.
  doc.declare_namespace(id, property.prefix, property.uri());
  doc.set_attribute_ns(id, ns::xsi, "type", "dcterms:W3CDTF", "xsi");
}

}  // namespace

std::string Properties::get(std::string_view name) const {
  const CoreName& property = core_property(name);
  const xml::XmlRead doc = part_holding(core_xml(package), name).read();
  return doc->text(existing(*doc, property.uri(), name));
}

void Properties::set(std::string_view name, std::string_view value) const {
  const CoreName& property = core_property(name);
  Document entry = property.detached();
  write_value(entry, entry.root(), property, value);

  ensure_core_xml(package).edit([&](Document& doc) {
    if (const std::optional<NodeId> id = find(doc, property.uri(), name)) {
      write_value(doc, *id, property, value);
    } else {
      doc.import_at(entry, doc.root(), doc.children(doc.root()).size());
    }
  });
}

void Properties::remove(std::string_view name) const {
  const CoreName& property = core_property(name);
  remove_entry(core_xml(package), property.uri(), name);
}

std::vector<std::string> Properties::keys() const { return entry_names(core_xml(package), is_core_property); }

}  // namespace tavix::properties
