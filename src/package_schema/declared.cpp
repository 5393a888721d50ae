#include "package_schema/declared.hpp"

#include <fmt/core.h>

#include "package/part_names.hpp"
#include "package_schema/catalogue.hpp"
#include "platform/containers.hpp"
#include "schema/typing.hpp"

namespace tavix::package_schema {
namespace {

std::optional<Relationship> only_relationship(const PackageData& data, const PartType& type) {
  return find_only(
      data.relationships(data.main()),
      [&](const Relationship& each) { return each.type == type.relationship_type; },
      [&] { return Error::invalid("Ambiguous {} relationship", type.name); });
}

bool has_root(const Document& doc, schema::Name root) {
  return schema::matches(doc.element(doc.root()), root);
}

/// "/word/comments.xml", or else the first that is free of "/word/comments1.xml", "/word/comments2.xml" ...
std::string free_uri(const PackageData& data, const PartType& type) {
  const std::string stem = fmt::format("{}/{}", package::folder_of(data.main()), type.target.value_or(""));
  return data.plainest_name(stem, ".xml");
}

Bytes empty_document(schema::Name root) {
  const xml::Name name(root.uri, root.local, schema::prefix_of(root.uri));
  return Bytes(Document::from_element(xml::Element::declaring(name)).serialize());
}

}  // namespace

std::optional<std::string> declared_uri(PackageData& data, std::string_view name) {
  const PartType& type = part_type(name);
  const std::optional<Relationship> relationship = only_relationship(data, type);
  if (!relationship) return std::nullopt;

  const schema::Name root = part_root(type);
  if (relationship->is_external()) throw Error::invalid("{} must be an internal part", name);
  const std::string& uri = data.relationship_target(data.main(), relationship->target);
  const bool is_rooted = has_root(*data.load_xml(uri).read(), root);
  if (data.content_type(uri) != type.content_type || !is_rooted) {
    throw Error::invalid("Unexpected {} part structure", name);
  }
  return uri;
}

std::string ensure_declared_uri(PackageData& data, std::string_view name) {
  std::optional<std::string> uri = declared_uri(data, name);
  return uri ? std::move(*uri) : create_declared(data, name);
}

std::string create_declared(PackageData& data, std::string_view name) {
  const PartType& type = part_type(name);
  const Bytes content = empty_document(part_root(type));
  const std::string uri = free_uri(data, type);
  data.add_part(uri, type.content_type.value_or(""), content);
  data.add_relationship(data.main(), type.relationship_type.value_or(""), uri, TargetMode::internal);
  return data.existing(uri);
}

std::optional<Part> declared_part(const Package& package, std::string_view name, bool create) {
  const auto uri = package.lock([&](PackageData& data) -> std::optional<std::string> {
    return create ? ensure_declared_uri(data, name) : declared_uri(data, name);
  });
  if (!uri) return std::nullopt;
  return package.part(*uri);
}

Part add_declared_part(const Package& package, std::string_view name) {
  const PartType& type = part_type(name);  // An unknown name is told before the package is locked.
  return package.part(package.lock([&](PackageData& data) { return create_declared(data, type.name); }));
}

}  // namespace tavix::package_schema
