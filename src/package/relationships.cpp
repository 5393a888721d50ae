#include "package/relationships.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "package/part_names.hpp"
#include "platform/ascii.hpp"
#include "platform/integers.hpp"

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

constexpr std::string_view generated_prefix = "rId";

/// The number of an id that "rId" and a number make, or none.
std::optional<std::size_t> generated_number(std::string_view id) {
  if (!id.starts_with(generated_prefix)) return std::nullopt;
  const std::string_view digits = id.substr(generated_prefix.size());
  // Only the way a number is written makes its id: "rId01" and "rId+1" are not "rId1".
  if (digits.empty() || digits.front() == '0' || !std::ranges::all_of(digits, ascii::is_digit)) {
    return std::nullopt;
  }
  return parse_integer<std::size_t>(digits);
}

/// The position of a record in `slots`, which are ordered by record.
std::size_t position_in(std::span<const RelationshipList::Slot> slots, RecordId record) {
  const auto node = [](const RelationshipList::Slot& each) { return each.relationship.node; };
  return static_cast<std::size_t>(std::ranges::lower_bound(slots, record, {}, node) - slots.begin());
}

}  // namespace

std::size_t target_hash_of(std::string_view part) { return std::hash<std::string>{}(ascii::lowered(part)); }

std::size_t external_target_hash_of(std::string_view target) { return std::hash<std::string_view>{}(target); }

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
  if (!by_id_.emplace(relationship.id, slots_.size()).second) {
    throw Error::invalid("Duplicate relationship Id within one source part");
  }
  relationship.target_mode = target_mode_of(record);
  relationship.target = required(record, "Target");
  relationship.target_hash = relationship.is_external()
                                 ? external_target_hash_of(relationship.target)
                                 : target_hash_of(resolve_target(source, relationship.target));
  relationship.type = required(record, "Type");
  slots_.push_back({std::move(relationship)});
}

const Relationship* Relationships::find(std::string_view id) const {
  const std::size_t* position = find_value(by_id_, id);
  return position == nullptr ? nullptr : &slots_[*position].relationship;
}

const Relationships::TargetIndex& Relationships::by_target() const {
  if (!by_target_) {
    TargetIndex& index = by_target_.emplace();
    index.reserve(by_id_.size());
    for (std::size_t position = 0; position < slots_.size(); ++position) {
      const Relationship& relationship = slots_[position].relationship;
      if (!slots_[position].removed) index.emplace(relationship.target_hash, position);
    }
  }
  return *by_target_;
}

template <class Matches>
std::vector<const Relationship*> Relationships::with_target_hash(std::size_t hash, Matches&& matches) const {
  // The part of a source that has none is shared by all packages, and so is never indexed.
  if (by_id_.empty()) return {};
  const auto [first, last] = by_target().equal_range(hash);
  std::vector<std::size_t> positions;
  for (auto entry = first; entry != last; ++entry) positions.push_back(entry->second);
  std::ranges::sort(positions);
  std::vector<const Relationship*> found;
  for (const std::size_t position : positions) {
    if (const Relationship& candidate = slots_[position].relationship; matches(candidate)) {
      found.push_back(&candidate);
    }
  }
  return found;
}

std::vector<const Relationship*> Relationships::leading_to(std::string_view source,
                                                           std::string_view part) const {
  return with_target_hash(target_hash_of(part), [&](const Relationship& candidate) {
    return !candidate.is_external() &&
           ascii::equal_ignoring_case(resolve_target(source, candidate.target), part);
  });
}

std::vector<const Relationship*> Relationships::external_to(std::string_view target) const {
  return with_target_hash(external_target_hash_of(target), [&](const Relationship& candidate) {
    return candidate.is_external() && candidate.target == target;
  });
}

std::string Relationships::free_id() const {
  if (!freed_.empty()) return fmt::format("{}{}", generated_prefix, *freed_.begin());
  for (;; ++free_number_) {
    std::string id = fmt::format("{}{}", generated_prefix, free_number_);
    if (!by_id_.contains(id)) return id;
  }
}

void Relationships::note_taken(std::string_view id) {
  const auto number = generated_number(id);
  if (number && *number < free_number_) freed_.erase(*number);
}

void Relationships::note_freed(std::string_view id) {
  const auto number = generated_number(id);
  if (number && *number < free_number_) freed_.insert(*number);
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
  by_id_.emplace(relationship.id, slots_.size());
  note_taken(relationship.id);
  if (by_target_) by_target_->emplace(relationship.target_hash, slots_.size());
  slots_.push_back({std::move(relationship)});
}

Metadata::Edit Relationships::prepare_removal(std::vector<RecordId> records) const {
  return metadata_.prepare(std::move(records));
}

void Relationships::commit_removal(Metadata::Edit edit) {
  forget(edit.removed);
  metadata_.commit(std::move(edit));
}

void Relationships::forget(std::span<const RecordId> records) {
  for (const RecordId record : records) {
    const std::size_t position = position_in(slots_, record);
    RelationshipList::Slot& gone = slots_[position];
    by_id_.erase(gone.relationship.id);
    note_freed(gone.relationship.id);
    if (by_target_) {
      const auto [first, last] = by_target_->equal_range(gone.relationship.target_hash);
      by_target_->erase(
          std::ranges::find(first, last, position, [](const auto& entry) { return entry.second; }));
    }
    gone.removed = true;
    ++removed_;
  }
  // Removed slots are let go together once they outnumber the others, so that a removal takes constant time.
  if (removed_ > by_id_.size()) compact();
}

void Relationships::compact() {
  std::erase_if(slots_, &RelationshipList::Slot::removed);
  removed_ = 0;
  for (std::size_t position = 0; position < slots_.size(); ++position) {
    by_id_.find(slots_[position].relationship.id)->second = position;
  }
  by_target_.reset();
}

}  // namespace tavix::package
