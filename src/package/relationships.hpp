#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ranges>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "package/metadata.hpp"
#include "platform/containers.hpp"

namespace tavix::package {

inline constexpr std::string_view office_document_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr std::string_view strict_office_document_type =
    "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument";
inline constexpr std::string_view image_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr std::string_view hyperlink_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
inline constexpr std::string_view strict_hyperlink_type =
    "http://purl.oclc.org/ooxml/officeDocument/relationships/hyperlink";
inline constexpr std::string_view core_properties_type =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr std::string_view extended_properties_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";

constexpr bool is_office_document_type(std::string_view type) noexcept {
  return type == office_document_type || type == strict_office_document_type;
}

constexpr bool is_hyperlink_type(std::string_view type) noexcept {
  return type == hyperlink_type || type == strict_hyperlink_type;
}

constexpr bool is_signature_type(std::string_view type) noexcept {
  return type.find("/digital-signature/") != std::string_view::npos;
}

/// Throws `Invalid` unless a new relationship may have them. Those of an opened package need not pass.
void check_type_and_target(std::string_view type, std::string_view target);

enum class TargetMode : std::uint8_t { internal, external };

constexpr std::string_view name_of(TargetMode mode) noexcept {
  return mode == TargetMode::internal ? "Internal" : "External";
}

constexpr std::optional<TargetMode> parse_target_mode(std::string_view name) noexcept {
  for (const TargetMode mode : {TargetMode::internal, TargetMode::external}) {
    if (name == name_of(mode)) return mode;
  }
  return std::nullopt;
}

struct Relationship {
  bool is_external() const noexcept { return target_mode == TargetMode::external; }

  std::string id;
  std::string type;
  std::string target;  ///< As written.
  TargetMode target_mode = TargetMode::internal;
  /// Of the part name that an internal target stands for, or of an external target as written. The name
  /// itself is not kept: it repeats the folder of the source, so a small archive could fill the memory with
  /// such names.
  std::size_t target_hash = 0;
  RecordId node{};
};

/// The `target_hash` of a relationship to that part, in any letter case.
std::size_t target_hash_of(std::string_view part);

/// The `target_hash` of an external relationship with that target.
std::size_t external_target_hash_of(std::string_view target);

/// The relationships of one part that are there, in document order. The view, and every pointer into it, ends
/// with the next change to them.
class RelationshipList : public std::ranges::view_interface<RelationshipList> {
 public:
  /// A relationship in its place, which it keeps for a while after it is removed.
  struct Slot {
    Relationship relationship;
    bool removed = false;
  };

  class Iterator {
   public:
    using value_type = Relationship;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    Iterator(const Slot* at, const Slot* end) noexcept : at_(at), end_(end) { skip_removed(); }

    const Relationship& operator*() const noexcept { return at_->relationship; }
    const Relationship* operator->() const noexcept { return &at_->relationship; }
    Iterator& operator++() noexcept {
      ++at_;
      skip_removed();
      return *this;
    }
    Iterator operator++(int) noexcept {
      const Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const noexcept { return at_ == other.at_; }

   private:
    void skip_removed() noexcept {
      while (at_ != end_ && at_->removed) ++at_;
    }

    const Slot* at_ = nullptr;
    const Slot* end_ = nullptr;
  };

  RelationshipList() = default;
  RelationshipList(std::span<const Slot> slots, std::size_t size) noexcept : slots_(slots), size_(size) {}

  Iterator begin() const noexcept { return {slots_.data(), slots_.data() + slots_.size()}; }
  Iterator end() const noexcept { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }
  std::size_t size() const noexcept { return size_; }

 private:
  std::span<const Slot> slots_;
  std::size_t size_ = 0;
};

/// The relationship part of one source, indexed by id, and by target once that is asked for.
class Relationships {
 public:
  /// The part of a source that has none yet.
  Relationships();

  /// Refuses a malformed document, and any internal target that does not resolve against `source`.
  Relationships(Metadata::Source bytes, std::string_view source);

  const Metadata& metadata() const noexcept { return metadata_; }

  /// In document order.
  RelationshipList all() const noexcept { return {slots_, by_id_.size()}; }

  /// Null when no relationship has exactly that id.
  const Relationship* find(std::string_view id) const;

  /// The internal relationships to that part, in document order. Requires the `source` that these belong to.
  std::vector<const Relationship*> leading_to(std::string_view source, std::string_view part) const;

  /// The external relationships with exactly that target, in document order.
  std::vector<const Relationship*> external_to(std::string_view target) const;

  /// "rId" and the smallest number from 1 that makes an unused id.
  std::string free_id() const;

  /// Changes come in two steps, so that one which spans several parts can be refused as a whole: the first
  /// makes every check, the second cannot fail. The records `replaced` go as the new one comes.
  Metadata::Edit prepare_addition(const Relationship& relationship,
                                  std::vector<RecordId> replaced = {}) const;
  void commit_addition(Metadata::Edit edit, Relationship relationship);

  /// Requires `records` in document order.
  Metadata::Edit prepare_removal(std::vector<RecordId> records) const;
  void commit_removal(Metadata::Edit edit);

 private:
  /// Positions in `slots_` by `target_hash`.
  using TargetIndex = std::unordered_multimap<std::size_t, std::size_t>;

  void index(RecordId id, const xml::Element& record, std::string_view source);
  void forget(std::span<const RecordId> records);
  void compact();
  const TargetIndex& by_target() const;
  /// Those whose target has that hash and that `matches`, in document order.
  template <class Matches>
  std::vector<const Relationship*> with_target_hash(std::size_t hash, Matches&& matches) const;
  void note_taken(std::string_view id);
  void note_freed(std::string_view id);

  // Filled while `metadata_` is read.
  std::vector<RelationshipList::Slot> slots_;  ///< By record, so in document order.
  StringMap<std::size_t> by_id_;               ///< Positions in `slots_` of those not removed.
  Metadata metadata_;
  std::size_t removed_ = 0;  ///< Slots that wait for the next compaction.
  mutable std::optional<TargetIndex> by_target_;
  mutable std::size_t free_number_ = 1;  ///< No smaller number makes a free id but `freed_`.
  std::set<std::size_t> freed_;          ///< Numbers below `free_number_` whose ids are free.
};

}  // namespace tavix::package
