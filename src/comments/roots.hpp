#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "comments/keys.hpp"
#include "package/package.hpp"

/// The four parts over which a comment is stored. Each is a list of records, whose attributes are in the
/// part's own namespace and so are given here by their local names.
namespace tavix::comments {

enum class Kind : std::uint8_t {
  comments,    ///< `w:comment`: the id, the author and the text.
  extended,    ///< `w15:commentEx`: by key, the key of the parent and whether the comment is resolved.
  ids,         ///< `w16cid:commentId`: by key, the durable id.
  extensible,  ///< `w16cex:commentExtensible`: by durable id, the date in UTC.
};

/// The name of the part's type in the catalogue.
std::string_view part_type(Kind kind) noexcept;

using Attributes = std::initializer_list<std::pair<std::string_view, std::string_view>>;

/// A new document whose root is a record for that part.
Document new_record(Kind kind, Attributes attributes);

/// The ids of both sorts that stand anywhere in the four parts.
struct LinkageIds {
  HexadecimalIds paragraph;
  HexadecimalIds durable;
};

/// The comment parts of a package, for the length of one operation. Takes their locks, one at a time.
///
/// An index is built when it is first asked for, so that following a whole thread reads each part once. It
/// does not see later changes.
class Roots {
 public:
  /// Finds and loads the parts that exist.
  explicit Roots(PackageData& data);
  explicit Roots(const Package& package)
      : Roots(package.lock([](PackageData& data) { return Roots(data); })) {}

  bool has(Kind kind) const noexcept { return tree(kind).has_value(); }

  /// Requires `has(kind)`.
  const Xml& operator[](Kind kind) const { return tree(kind).value(); }

  /// The comments by their keys.
  const Index& keys();

  /// The records of a part by one of their attributes. Empty when there is no such part.
  const Index& index(Kind kind, std::string_view local);

  /// The record whose attribute has that value. Throws `Invalid` when there are several.
  std::optional<NodeId> record(Kind kind, std::string_view local, std::string_view value) {
    return index(kind, local).only(value, local);
  }

  std::optional<std::string> attribute(Kind kind, NodeId record, std::string_view local) const;

  LinkageIds linkage_ids() const;

 private:
  const std::optional<Xml>& tree(Kind kind) const noexcept { return trees_[static_cast<std::size_t>(kind)]; }

  std::array<std::optional<Xml>, 4> trees_;
  std::optional<Index> keys_;
  std::map<std::pair<Kind, std::string>, Index> indexes_;
};

}  // namespace tavix::comments
