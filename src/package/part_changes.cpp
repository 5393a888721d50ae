// Adding, replacing, retyping and removing parts. Whatever can fail comes before the first change.

#include <ranges>
#include <utility>

#include "package/limits.hpp"
#include "package/package_data.hpp"
#include "package/part_names.hpp"
#include "platform/ascii.hpp"
#include "platform/unicode.hpp"

namespace tavix::package {
namespace {

bool is_content_type(std::string_view text) {
  const auto is_control = [](char32_t code) { return code >= 0x7F && code <= 0x9F; };
  return contains(text, '/') && is_token(text) && !unicode::any_of(text, is_control);
}

}  // namespace

void PackageData::check_writable() const {
  if (signed_) {
    throw Error::invalid("Signed packages are read-only; only unchanged pass-through saving is supported");
  }
}

void PackageData::ordinary(std::string_view uri) const {
  check_writable();
  part_uri(uri);
  if (is_metadata(uri)) throw Error::invalid("Use content-type/relationship operations for OPC metadata");
  if (is_signature_part(uri)) refuse_signing();
}

void PackageData::refuse_signing() { throw Error::invalid("Creating digital signatures is unsupported"); }

void PackageData::check_free(std::string_view uri) const {
  if (is_taken(uri)) throw Error::invalid("OPC part already exists");
}

void PackageData::set_type(std::string_view uri, std::string_view content_type) {
  if (!is_content_type(content_type)) throw Error::invalid("Invalid content type");
  types_.set(uri, content_type);
  parts_.put(content_types_uri, &types_.metadata());
}

void PackageData::add_part(std::string_view uri, std::string_view content_type, Bytes bytes) {
  ordinary(uri);
  check_free(uri);
  if (is_signature_content_type(content_type)) refuse_signing();
  check_part_size(bytes.size());
  set_type(uri, content_type);
  parts_.put(uri, std::move(bytes));
}

void PackageData::replace_part(std::string_view uri, Bytes bytes) {
  const std::string& name = existing(uri);
  if (parts_.data(name).view() == bytes.view()) {
    parts_.flush();  // The bytes may be those of an edited tree, and must outlive it.
    parts_.invalidate(name);
    return;
  }
  ordinary(name);
  check_part_size(bytes.size());
  parts_.invalidate(name);
  parts_.put(name, std::move(bytes));
}

void PackageData::set_content_type(std::string_view uri, std::string_view content_type) {
  const std::string& name = existing(uri);
  if (name != content_types_uri && types_.find(name) == content_type) return;
  ordinary(name);
  if (name == main_) throw Error::invalid("The DOCX main part content type cannot be changed");
  if (is_signature_content_type(content_type)) refuse_signing();
  set_type(name, content_type);
}

void PackageData::remove_part(std::string_view uri) {
  const std::string& name = existing(uri);
  ordinary(name);
  if (name == main_) throw Error::invalid("The DOCX main part cannot be removed");
  const std::string own_rels = ascii::lowered(rels_uri(name));

  std::vector<std::pair<std::string, Metadata::Edit>> unlinkings;
  for (std::string& key : linking_to(name)) {
    const Relationships& relationships = rels_.at(key);
    const auto links = relationships.leading_to(rels_source(key).value(), name);
    unlinkings.emplace_back(
        std::move(key),
        relationships.prepare_removal(to_vector(std::views::transform(links, &Relationship::node))));
  }
  if (types_.forget({name, own_rels})) parts_.put(content_types_uri, &types_.metadata());

  for (auto& [key, edit] : unlinkings) edit_rels(key).commit_removal(std::move(edit));
  parts_.invalidate(name);
  parts_.put(name, PartStore::Removed());
  if (rels_.erase(own_rels) != 0) parts_.put(own_rels, PartStore::Removed());
  free_numbers_.clear();
}

}  // namespace tavix::package
