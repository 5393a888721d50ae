#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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
  /// Of the part name that an internal target stands for. The name itself is not kept: it repeats the folder
  /// of the source, so a small archive could fill the memory with such names.
  std::size_t target_hash = 0;
  RecordId node{};
};

/// The `target_hash` of a relationship to that part, in any letter case.
std::size_t target_hash_of(std::string_view part);

/// The relationship part of one source, indexed by id.
class Relationships {
 public:
  /// The part of a source that has none yet.
  Relationships();

  /// Refuses a malformed document, and any internal target that does not resolve against `source`.
  Relationships(Metadata::Source bytes, std::string_view source);

  const Metadata& metadata() const noexcept { return metadata_; }

  /// In document order.
  std::span<const Relationship> all() const noexcept { return list_; }

  /// Null when no relationship has exactly that id.
  const Relationship* find(std::string_view id) const;

  /// The internal relationships to that part, in document order. Requires the `source` that these belong to.
  std::vector<const Relationship*> leading_to(std::string_view source, std::string_view part) const;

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
  void index(RecordId id, const xml::Element& record, std::string_view source);
  void forget(std::span<const RecordId> records);

  // Filled while `metadata_` is read.
  std::vector<Relationship> list_;
  StringMap<RecordId> by_id_;
  Metadata metadata_;
  mutable std::size_t free_number_ = 1;  ///< No smaller number makes a free id.
};

}  // namespace tavix::package
