#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "comments/keys.hpp"
#include "comments/part_index.hpp"
#include "package/package.hpp"

/// The four parts over which a comment is stored. Each is a list of records, whose attributes are in the
/// part's own namespace and so are given here by their local names.
namespace tavix::comments {

/// The name of the part's type in the catalogue.
std::string_view part_type(Kind kind) noexcept;

using Attributes = std::initializer_list<std::pair<std::string_view, std::string_view>>;

/// A new document whose root is a record for that part.
Document new_record(Kind kind, Attributes attributes);

using Trees = std::array<std::optional<Xml>, 4>;

/// The ids of both sorts that stand anywhere in the four parts.
struct LinkageIds {
  explicit LinkageIds(const Trees& trees = {})
      : paragraph(trees, Pool::paragraph), durable(trees, Pool::durable) {}

  HexadecimalIds paragraph;
  HexadecimalIds durable;
};

/// The comment parts of a package, for the length of one operation. Takes their locks, one at a time, and
/// reads them through the index that each keeps.
class Roots {
 public:
  /// Finds and loads the parts that exist.
  explicit Roots(PackageData& data);
  explicit Roots(const Package& package)
      : Roots(package.lock([](PackageData& data) { return Roots(data); })) {}

  bool has(Kind kind) const noexcept { return tree(kind).has_value(); }

  /// Requires `has(kind)`.
  const Xml& operator[](Kind kind) const { return tree(kind).value(); }

  /// The comments with that key, whatever the case of its letters, in the order of their part.
  std::vector<NodeId> keyed(std::string_view key) const { return records(Kind::comments, "key", key); }

  /// The comment with that key. Throws `Invalid`, calling the key `label`, when there are several.
  std::optional<NodeId> key_owner(std::string_view key, std::string_view label) const {
    return only(keyed(key), label);
  }

  /// Throws the same error when any two comments share a key.
  void check_keys_unique(std::string_view label) const;

  /// The records of a part whose attribute has that value, in the order of the part. Empty when there is
  /// no such part.
  std::vector<NodeId> records(Kind kind, std::string_view local, std::string_view value) const;

  /// The record whose attribute has that value. Throws `Invalid` when there are several.
  std::optional<NodeId> record(Kind kind, std::string_view local, std::string_view value) const {
    return only(records(kind, local, value), local);
  }

  std::optional<std::string> attribute(Kind kind, NodeId record, std::string_view local) const;

  LinkageIds linkage_ids() const { return LinkageIds(trees_); }

 private:
  const std::optional<Xml>& tree(Kind kind) const noexcept { return trees_[static_cast<std::size_t>(kind)]; }
  static std::optional<NodeId> only(const std::vector<NodeId>& found, std::string_view label);

  Trees trees_;
};

}  // namespace tavix::comments
