#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "package/metadata.hpp"
#include "platform/zip_reader.hpp"
#include "platform/zip_writer.hpp"
#include "xml/xml.hpp"

namespace tavix::package {

/// An archive entry that cannot be read back.
struct Damage {
  std::string location;  ///< The entry's name after a "/".
  std::string message;
};

/// The parts of a package by name: the archive as opened, which never changes, and what has taken the place
/// of its entries since. It knows nothing of what parts mean to each other; see `PackageData`.
///
/// A canonical name is a part's name as it entered the store: from the archive, or when the part was last
/// added. References to one last as long as the store; a part that is removed and added again under another
/// spelling changes what its name's reference reads. Wherever a parameter is called `name`, it must be the
/// canonical name of an existing part.
class PartStore {
 public:
  struct Archived {};
  struct Removed {};

  /// Where the bytes of a part come from while it has no tree. A `Metadata` lives on while it stands here.
  using Content = std::variant<Archived, Removed, Bytes, const Metadata*>;

  /// Checks the whole container, and decompresses nothing.
  explicit PartStore(ByteView archive);
  PartStore(const PartStore&) = delete;
  PartStore& operator=(const PartStore&) = delete;

  /// The canonical name of an existing part, or null.
  const std::string* find(std::string_view uri) const;

  /// The canonical name of an existing part. Throws `Invalid` for a malformed name, else `Missing`.
  const std::string& existing(std::string_view uri) const;

  /// Whether a part or a directory entry has that name, so that a new part cannot.
  bool is_taken(std::string_view uri) const;

  /// Ordered by their lower-case forms.
  std::vector<std::string> part_names() const;

  /// The current bytes: those of the part's tree, if it is loaded.
  Bytes data(std::string_view name) const;

  /// The bytes of a part of the archive as opened, whatever has become of it since.
  Bytes archived(std::string_view name) const;

  /// Records a change, with no check. An existing part keeps its spelling and its place in the archive; a
  /// part in the place of a removed one is new, and takes the spelling of `uri`.
  void put(std::string_view uri, Content content);

  /// Rises as soon as a change begins: `put`, `attach_tree` and `invalidate`, but not `flush`.
  std::uint64_t revision() const noexcept { return revision_; }

  /// The tree of a part, or null while it is not loaded.
  const Xml* find_tree(std::string_view name) const;
  void attach_tree(std::string_view name, Xml tree);

  /// The canonical name of the part whose tree this is, or null.
  const std::string* owner(const Xml& tree) const;

  /// Records the serialisation of each tree that changed since it was last recorded. Refuses a tree that an
  /// internal error left unusable.
  void flush();

  /// Kills the part's tree, if it is loaded, and starts its next generation. A tree that an internal error
  /// left unusable is let go as it is.
  void invalidate(std::string_view name);

  /// Answers for a removed part too.
  std::uint64_t generation(std::string_view name) const { return slot(name).generation; }

  /// Whether anything was ever `put`.
  bool is_changed() const noexcept { return changed_; }

  const Bytes& opened() const noexcept { return archive_.bytes(); }

  /// A new archive with what was `put`, in which all other entries keep their place and compressed bytes.
  Bytes rebuild() const;

  /// Reads back, in archive order, each entry whose part is neither changed nor loaded.
  std::vector<Damage> damaged_entries() const;

 private:
  /// A name that the package has or once had.
  struct Slot {
    bool exists() const noexcept { return !is_directory() && !is_removed(); }
    bool is_removed() const noexcept { return std::holds_alternative<Removed>(content); }
    bool is_directory() const noexcept { return entry != nullptr && entry->is_directory(); }
    bool is_archived() const noexcept { return std::holds_alternative<Archived>(content); }

    std::string name;
    /// Null for a part that the archive does not have, and for one added in the place of a removed one.
    const zip::Entry* entry = nullptr;
    Content content;
    std::uint64_t generation = 0;
  };

  struct Tree {
    Xml xml;
    std::uint64_t recorded_revision = 0;
  };

  void admit(const zip::Entry& entry);
  void record(std::string_view uri, Content content);
  /// Lets the part's entry of the archive go, with its place, method, time and permissions.
  void forget_entry(Slot& part);
  const Slot* find_slot(std::string_view uri) const;
  const Slot& slot(std::string_view name) const;
  Bytes content_of(const Slot& part) const;
  Bytes read_entry(const Slot& part) const;
  void check_intact(const Slot& part) const;
  std::vector<const Slot*> slots_to_write() const;
  void write(const Slot& part, zip::Writer& writer) const;

  zip::Reader archive_;
  std::map<std::string, Slot, std::less<>> slots_;  ///< By lower-case name. None is ever erased.
  std::vector<const Slot*> entry_slots_;            ///< In archive order.
  std::map<std::string_view, Tree> trees_;          ///< By canonical name.
  bool changed_ = false;
  std::uint64_t revision_ = 0;
};

}  // namespace tavix::package
