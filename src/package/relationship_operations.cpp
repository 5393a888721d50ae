// Following, adding and removing the relationships of a part or of the package.

#include <algorithm>
#include <utility>

#include "package/package_data.hpp"
#include "package/part_names.hpp"
#include "platform/ascii.hpp"
#include "xml/characters.hpp"

namespace tavix::package {
namespace {

bool is_main_relationship(std::string_view source, std::string_view type) {
  return source == package_root && is_office_document_type(type);
}

}  // namespace

std::string_view PackageData::source_name(std::string_view source) const {
  return source == package_root ? package_root : existing(source);
}

std::string_view PackageData::writable_source(std::string_view source) const {
  check_writable();
  const std::string_view name = source_name(source);
  if (name != package_root) ordinary(name);
  return name;
}

const Relationships& PackageData::rels(std::string_view source) const {
  static const Relationships none;
  const Relationships* found = find_value(rels_, ascii::lowered(rels_uri(source_name(source))));
  return found == nullptr ? none : *found;
}

Relationships& PackageData::edit_rels(std::string_view uri) {
  Relationships& relationships = rels_[ascii::lowered(uri)];
  parts_.put(uri, &relationships.metadata());
  return relationships;
}

void PackageData::commit_addition(std::string_view uri, Metadata::Edit edit, Relationship relationship) {
  const bool is_internal = !relationship.is_external();
  const std::size_t hash = relationship.target_hash;
  edit_rels(uri).commit_addition(std::move(edit), std::move(relationship));
  if (linking_ && is_internal) linking_->emplace(hash, find(uri));
}

std::vector<std::string> PackageData::linking_to(std::string_view part) {
  if (!linking_) {
    linking_.emplace();
    for (const auto& [key, relationships] : rels_) {
      for (const Relationship& relationship : relationships.all()) {
        if (!relationship.is_external()) linking_->emplace(relationship.target_hash, find(key));
      }
    }
  }
  // A part may stand here more than once, or after its relationships to this one are gone. Those that still
  // have one are kept, once, in the order of their lower-case names.
  const std::size_t hash = target_hash_of(part);
  const auto [first, last] = linking_->equal_range(hash);
  std::vector<std::pair<std::string, const std::string*>> found;
  for (auto entry = first; entry != last; ++entry) {
    found.emplace_back(ascii::lowered(*entry->second), entry->second);
  }
  linking_->erase(first, last);
  std::ranges::sort(found);
  found.erase(std::ranges::unique(found).begin(), found.end());
  std::erase_if(found, [&](const auto& entry) {
    const Relationships* relationships = find_value(rels_, entry.first);
    return relationships == nullptr ||
           relationships->leading_to(rels_source(entry.first).value(), part).empty();
  });
  for (const auto& entry : found) linking_->emplace(hash, entry.second);

  const std::string own = ascii::lowered(rels_uri(part));
  std::vector<std::string> keys;
  for (auto& entry : found) {
    if (entry.first != own) keys.push_back(std::move(entry.first));
  }
  return keys;
}

const Relationship& PackageData::relationship(std::string_view source, std::string_view id) const {
  const Relationship* found = find_relationship(source, id);
  if (found == nullptr) throw Error::missing("No such relationship in this scope");
  return *found;
}

const Relationship& PackageData::removable_relationship(std::string_view source, std::string_view id) const {
  const Relationship& found = relationship(source, id);
  if (is_main_relationship(source, found.type)) {
    throw Error::invalid("The main officeDocument relationship cannot be removed");
  }
  return found;
}

Relationship PackageData::checked_relationship(std::string_view source, std::string_view type,
                                               std::string_view target, TargetMode mode) const {
  check_type_and_target(type, target);
  if (is_signature_type(type)) refuse_signing();
  if (is_main_relationship(source, type)) {
    throw Error::invalid("The DOCX already has its officeDocument relationship");
  }

  Relationship checked{.type = std::string(type), .target = std::string(target), .target_mode = mode};
  checked.target_hash = checked.is_external() ? external_target_hash_of(target)
                                              : target_hash_of(relationship_target(source, target));
  return checked;
}

const std::string& PackageData::relationship_target(std::string_view source, std::string_view target) const {
  return existing(resolve_target(source_name(source), target));
}

std::optional<std::string> PackageData::relationship_part(std::string_view source,
                                                          std::string_view id) const {
  const Relationship& found = relationship(source, id);
  if (found.is_external()) return std::nullopt;
  return relationship_target(source, found.target);
}

std::string PackageData::relationship_id(std::string_view source, std::string_view target_uri) const {
  const Relationships& candidates = rels(source);
  const auto found = candidates.leading_to(source, existing(target_uri));
  if (found.empty()) throw Error::missing("No relationship to that part in this scope");
  return found.front()->id;
}

std::string PackageData::add_relationship(std::string_view source, std::string_view type,
                                          std::string_view target, std::string_view mode,
                                          std::optional<std::string_view> id) {
  const std::string_view name = writable_source(source);
  const std::optional<TargetMode> parsed = parse_target_mode(mode);
  if (!parsed) throw Error::invalid("TargetMode must be Internal or External");
  return add_relationship(name, type, target, *parsed, id);
}

std::string PackageData::add_relationship(std::string_view source, std::string_view type,
                                          std::string_view target, TargetMode mode,
                                          std::optional<std::string_view> id) {
  const std::string_view name = writable_source(source);
  Relationship added = checked_relationship(name, type, target, mode);
  const Relationships& present = rels(name);
  added.id = id ? std::string(*id) : present.free_id();
  xml::check_local(added.id);
  if (present.find(added.id) != nullptr) throw Error::invalid("Relationship Id already exists in this scope");
  Metadata::Edit edit = present.prepare_addition(added);

  const std::string uri = rels_uri(name);
  if (find(uri) == nullptr) {
    check_free(uri);
    set_type(uri, relationships_content_type);
  }
  commit_addition(uri, std::move(edit), added);
  return added.id;
}

void PackageData::replace_relationship(std::string_view source, std::string_view id, std::string_view type,
                                       std::string_view target, TargetMode mode) {
  const std::string_view name = writable_source(source);
  const RecordId replaced = removable_relationship(name, id).node;
  Relationship added = checked_relationship(name, type, target, mode);
  added.id = id;
  Metadata::Edit edit = rels(name).prepare_addition(added, {replaced});
  commit_addition(rels_uri(name), std::move(edit), std::move(added));
}

void PackageData::remove_relationship(std::string_view source, std::string_view id) {
  check_writable();
  Metadata::Edit edit = rels(source).prepare_removal({removable_relationship(source, id).node});
  edit_rels(rels_uri(source)).commit_removal(std::move(edit));
}

}  // namespace tavix::package
