#include "package/relationships.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "package/part_names.hpp"
#include "platform/ascii.hpp"

namespace tavix::package {
namespace {

constexpr auto relationship_records = std::to_array<std::string_view>({"Relationship"});
constexpr Metadata::Vocabulary relationships_vocabulary{
    .uri = ns::relationships, .root = "Relationships", .records = relationship_records};

TargetMode target_mode_of(const xml::Element& record) {
  const auto mode = parse_target_mode(record.attribute(ns::none, "TargetMode").value_or("Internal"));
  if (!mode) throw Error::invalid("Invalid relationship TargetMode");
  return *mode;
}

}  // namespace

std::size_t target_hash_of(std::string_view part) { return std::hash<std::string>{}(ascii::lowered(part)); }

void check_type_and_target(std::string_view type, std::string_view target) {
  if (!contains(type, ':') || !is_token(type) || !is_token(target)) {
    throw Error::invalid("Invalid relationship type or target");
  }
}

Relationships::Relationships()
    : Relationships([] { return Bytes(fmt::format(R"(<Relationships xmlns="{}"/>)", ns::relationships)); },
                    package_root) {}

Relationships::Relationships(Metadata::Source bytes, std::string_view source)
    : metadata_(Metadata::read(std::move(bytes), relationships_vocabulary,
                               [&](RecordId id, const xml::Element& record) { index(id, record, source); })) {
}

void Relationships::index(RecordId id, const xml::Element& record, std::string_view source) {
  Relationship relationship{.id = std::string(required(record, "Id")), .node = id};
  if (!by_id_.emplace(relationship.id, id).second) {
    throw Error::invalid("Duplicate relationship Id within one source part");
  }
  relationship.target_mode = target_mode_of(record);
  relationship.target = required(record, "Target");
  if (!relationship.is_external()) {
    relationship.target_hash = target_hash_of(resolve_target(source, relationship.target));
  }
  relationship.type = required(record, "Type");
  list_.push_back(std::move(relationship));
}

const Relationship* Relationships::find(std::string_view id) const {
  const RecordId* record = find_value(by_id_, id);
  return record == nullptr ? nullptr : &*std::ranges::lower_bound(list_, *record, {}, &Relationship::node);
}

std::vector<const Relationship*> Relationships::leading_to(std::string_view source,
                                                           std::string_view part) const {
  const std::size_t hash = target_hash_of(part);
  std::vector<const Relationship*> found;
  for (const Relationship& candidate : list_) {
    if (candidate.is_external() || candidate.target_hash != hash) continue;
    if (ascii::equal_ignoring_case(resolve_target(source, candidate.target), part)) {
      found.push_back(&candidate);
    }
  }
  return found;
}

std::string Relationships::free_id() const {
  for (;; ++free_number_) {
    std::string id = fmt::format("rId{}", free_number_);
    if (!by_id_.contains(id)) return id;
  }
}

Metadata::Edit Relationships::prepare_addition(const Relationship& relationship,
                                               std::vector<RecordId> replaced) const {
  return metadata_.prepare(
      std::move(replaced),
      Metadata::Record{"Relationship",
                       {{"Id", relationship.id},
                        {"Type", relationship.type},
                        {"Target", relationship.target},
                        {"TargetMode", std::string(name_of(relationship.target_mode))}}});
}

void Relationships::commit_addition(Metadata::Edit edit, Relationship relationship) {
  forget(edit.removed);
  relationship.node = metadata_.next_id();
  metadata_.commit(std::move(edit));
  by_id_.emplace(relationship.id, relationship.node);
  list_.push_back(std::move(relationship));
}

Metadata::Edit Relationships::prepare_removal(std::vector<RecordId> records) const {
  return metadata_.prepare(std::move(records));
}

void Relationships::commit_removal(Metadata::Edit edit) {
  forget(edit.removed);
  metadata_.commit(std::move(edit));
}

void Relationships::forget(std::span<const RecordId> records) {
  if (records.empty()) return;
  std::erase_if(list_, [&](const Relationship& relationship) {
    const bool goes = std::ranges::binary_search(records, relationship.node);
    if (goes) by_id_.erase(relationship.id);
    return goes;
  });
  free_number_ = 1;
}

}  // namespace tavix::package
