// Opening, reading and saving a package. It is changed in part_changes.cpp and relationship_operations.cpp.

#include "package/package_data.hpp"

#include <algorithm>

#include "package/part_names.hpp"
#include "platform/ascii.hpp"

namespace tavix::package {

PackageData::PackageData(ByteView archive)
    : parts_(archive), types_(archived(content_types_uri)), signed_(types_.mentions_signature()) {
  for (const std::string& name : part_names()) {
    if (is_signature_part(name)) signed_ = true;
    if (const auto source = rels_source(name)) read_relationships(*source);
  }
  main_ = find_main_part();
}

void PackageData::read_relationships(std::string_view source) {
  const std::string uri = rels_uri(source);
  const Relationships& part = rels_.try_emplace(ascii::lowered(uri), archived(uri), source).first->second;
  if (std::ranges::any_of(part.all(), is_signature_type, &Relationship::type)) signed_ = true;
}

Metadata::Source PackageData::archived(std::string_view uri) const {
  return [this, name = existing(uri)] { return parts_.archived(name); };
}

const std::string& PackageData::find_main_part() const {
  const auto all = relationships(package_root);
  const auto found = std::ranges::find_if(all, is_office_document_type, &Relationship::type);
  if (std::ranges::count_if(all, is_office_document_type, &Relationship::type) != 1 || found->is_external()) {
    throw Error::invalid("DOCX needs exactly one internal officeDocument package relationship");
  }
  const std::string& name = relationship_target(package_root, found->target);
  if (content_type(name) != main_content_type) {
    throw Error::invalid("The officeDocument part is not a DOCX document main part");
  }
  return name;
}

std::string PackageData::free_name(std::string_view stem, std::string_view suffix) const {
  return fmt::format("{}{}{}", stem, free_number({stem}, suffix), suffix);
}

std::size_t PackageData::free_number(std::initializer_list<std::string_view> stems,
                                     std::string_view suffix) const {
  const auto is_free = [&](std::size_t number) {
    return std::ranges::none_of(
        stems, [&](std::string_view stem) { return is_taken(fmt::format("{}{}{}", stem, number, suffix)); });
  };
  std::size_t& number =
      free_numbers_.try_emplace(fmt::format("{}#{}", joined(stems, "#"), suffix), 1).first->second;
  while (!is_free(number)) ++number;
  return number;
}

std::string PackageData::plainest_name(std::string_view stem, std::string_view suffix) const {
  const std::string plain = fmt::format("{}{}", stem, suffix);
  return is_taken(plain) ? free_name(stem, suffix) : plain;
}

Xml PackageData::load_xml(std::string_view uri) {
  const std::string& name = existing(uri);
  if (const Xml* loaded = parts_.find_tree(name)) return *loaded;
  if (is_metadata(name)) {
    throw Error::invalid("Use scoped content-type and relationship APIs for package metadata");
  }
  Xml tree(parts_.data(name));
  tree.set_read_only(signed_);
  parts_.attach_tree(name, tree);
  return tree;
}

const std::string& PackageData::owner(const Xml& tree) const {
  const std::string* name = parts_.owner(tree);
  if (name == nullptr) throw Error::invalid("Element does not belong to this package");
  return *name;
}

std::string PackageData::content_type(std::string_view uri) const {
  const std::string& name = existing(uri);
  if (name == content_types_uri) {
    throw Error::invalid("[Content_Types].xml is package metadata, not a typed OPC part");
  }
  const auto type = types_.find(name);
  if (!type) throw Error::invalid("No content type for OPC part {}", name);
  return std::string(*type);
}

Bytes PackageData::output() {
  parts_.flush();
  if (!parts_.is_changed()) return parts_.opened();
  check_writable();
  return parts_.rebuild();
}

}  // namespace tavix::package
