#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "package/content_types.hpp"
#include "package/part_store.hpp"
#include "package/relationships.hpp"
#include "xml/annex.hpp"

namespace tavix::package {

/// An open package: its parts, their content types and their relationships. It has no lock; see `Package`.
///
/// Parts are named in any ASCII letter case. A malformed name is `Invalid` and an absent part `Missing`.
/// What comes back is the canonical name, the spelling that the package has; references to one last as long
/// as the package. A `source` is a part, or `package_root`.
///
/// An operation that throws has changed nothing. A signed package refuses every change. Looking up or adding
/// one part, content type or relationship takes no time to speak of, however many there are.
class PackageData {
 public:
  /// Opens an archive, checking the container, the content types, every relationship part and the way to the
  /// main part. No other part is read before it is asked for.
  explicit PackageData(ByteView archive);

  // Reading parts

  /// The name of the main document part.
  const std::string& main() const noexcept { return main_; }

  const std::string& existing(std::string_view uri) const { return parts_.existing(uri); }

  /// Like `existing`, but null where that throws.
  const std::string* find(std::string_view uri) const { return parts_.find(uri); }

  /// Whether `add_part` would refuse the name as one that exists already.
  bool is_taken(std::string_view uri) const { return parts_.is_taken(uri); }

  /// `stem`, the smallest number from 1 that makes a name not taken, and `suffix`.
  std::string free_name(std::string_view stem, std::string_view suffix) const;
  /// The smallest number from 1 that makes a name not taken between each of `stems` and `suffix`.
  std::size_t free_number(std::initializer_list<std::string_view> stems, std::string_view suffix) const;
  /// `stem` and `suffix` with no number if that name is not taken, else `free_name`.
  std::string plainest_name(std::string_view stem, std::string_view suffix) const;

  /// All parts, metadata included, ordered by their lower-case names.
  std::vector<std::string> part_names() const { return parts_.part_names(); }

  /// The current bytes of a part, with any edits of its tree.
  Bytes data(std::string_view uri) const { return parts_.data(existing(uri)); }

  /// The one shared tree of a part, parsed on the first request. Refuses metadata.
  Xml load_xml(std::string_view uri);

  /// The part whose tree this is. Refuses any other tree.
  const std::string& owner(const Xml& tree) const;

  /// Refuses a part that has none.
  std::string content_type(std::string_view uri) const;

  /// How often the part of that canonical name was replaced or removed.
  std::uint64_t generation(std::string_view name) const { return parts_.generation(name); }

  /// Reads back, in archive order, each entry whose part is neither changed nor loaded.
  std::vector<Damage> damaged_entries() const { return parts_.damaged_entries(); }

  /// Rises as soon as a change begins, but for the write-back of trees, which records what they hold.
  /// An operation that ends in an internal error without moving it has left the package as it was.
  std::uint64_t revision() const noexcept { return parts_.revision() + types_.metadata().commits(); }

  // Changing parts

  /// Refuses a signed package.
  void check_writable() const;

  /// Adds a part with an Override for its content type, and no relationship.
  void add_part(std::string_view uri, std::string_view content_type, Bytes bytes);

  /// Kills the part's tree and handles, even when the bytes are those it has; only then may it be metadata,
  /// or the package signed.
  void replace_part(std::string_view uri, Bytes bytes);

  /// Removes a part with its relationship part, their Overrides and every internal relationship to it.
  void remove_part(std::string_view uri);

  void set_content_type(std::string_view uri, std::string_view content_type);

  // Relationships

  /// In the order of their part. This view, and every pointer into it, ends with the next change to the
  /// relationships of that source.
  RelationshipList relationships(std::string_view source) const { return rels(source).all(); }

  /// The external relationships of a source with exactly that target, in order. The pointers end as the
  /// view of `relationships` does.
  std::vector<const Relationship*> external_relationships(std::string_view source,
                                                          std::string_view target) const {
    return rels(source).external_to(target);
  }

  /// Null when the source has no relationship of that id.
  const Relationship* find_relationship(std::string_view source, std::string_view id) const {
    return rels(source).find(id);
  }

  /// The existing part that the target of an internal relationship names.
  const std::string& relationship_target(std::string_view source, std::string_view target) const;

  /// The existing part that a relationship leads to; none when it is external.
  std::optional<std::string> relationship_part(std::string_view source, std::string_view id) const;

  /// The id of the first internal relationship from `source` to the part `target_uri`.
  std::string relationship_id(std::string_view source, std::string_view target_uri) const;

  /// Appends a relationship and returns its id, by default "rId" and the smallest free number. An internal
  /// target must exist, and is stored as written.
  std::string add_relationship(std::string_view source, std::string_view type, std::string_view target,
                               TargetMode mode, std::optional<std::string_view> id = std::nullopt);

  /// The same, for a mode that comes from outside as its name.
  std::string add_relationship(std::string_view source, std::string_view type, std::string_view target,
                               std::string_view mode, std::optional<std::string_view> id);

  /// `remove_relationship` and then `add_relationship` under the same id: both, or neither.
  void replace_relationship(std::string_view source, std::string_view id, std::string_view type,
                            std::string_view target, TargetMode mode);

  /// Refuses the relationship to the main part. An emptied relationship part stays.
  void remove_relationship(std::string_view source, std::string_view id);

  // Saving

  /// The archive with every change so far; byte for byte the one opened when there is none.
  Bytes output();

  /// What the layers above keep about the package between calls, one cache of each type. Each sees for
  /// itself, by `revision`, whether what it holds is still true.
  const xml::Annex& annex() const noexcept { return annex_; }

  /// The drawing id of the next picture; 0 until the first one has worked it out. Only
  /// `images/drawing_ids.cpp` reads or writes it: everyone else goes through its functions.
  std::uint64_t next_drawing_id = 0;

 private:
  [[noreturn]] static void refuse_signing();

  /// Refuses unless `uri` names an ordinary part, neither metadata nor a signature, of a writable package.
  void ordinary(std::string_view uri) const;

  /// Reads a part of the archive as opened, each time it is called. The package must outlive it.
  Metadata::Source archived(std::string_view uri) const;
  void read_relationships(std::string_view source);
  const std::string& find_main_part() const;
  void check_free(std::string_view uri) const;
  void set_type(std::string_view uri, std::string_view content_type);
  std::string_view source_name(std::string_view source) const;
  std::string_view writable_source(std::string_view source) const;
  const Relationships& rels(std::string_view source) const;
  const Relationship& relationship(std::string_view source, std::string_view id) const;
  const Relationship& removable_relationship(std::string_view source, std::string_view id) const;
  /// A new relationship, as yet without an id.
  Relationship checked_relationship(std::string_view source, std::string_view type, std::string_view target,
                                    TargetMode mode) const;
  Relationships& edit_rels(std::string_view uri);
  void commit_addition(std::string_view uri, Metadata::Edit edit, Relationship relationship);
  /// The relationship parts, but the one of `part` itself, that have internal relationships to it, in order.
  std::vector<std::string> linking_to(std::string_view part);

  PartStore parts_;
  ContentTypes types_;
  std::map<std::string, Relationships> rels_;  ///< Every relationship part, by its lower-case name.
  bool signed_;
  std::string main_;
  mutable StringMap<std::size_t> free_numbers_;  ///< Where `free_number` left off, until a part is removed.
  /// By `target_hash`, the relationship parts that have internal relationships to a part, and some that had;
  /// built on first need.
  std::optional<std::unordered_multimap<std::size_t, const std::string*>> linking_;
  xml::Annex annex_;
};

}  // namespace tavix::package

namespace tavix {
using package::PackageData;
using package::Relationship;
using package::TargetMode;
}  // namespace tavix
