#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/number_set.hpp"
#include "xml/cache.hpp"

/// What the comment parts hold, by the values that link their records, kept with each part's tree so that a
/// lookup costs what it finds rather than the part.
namespace tavix::comments {

enum class Kind : std::uint8_t {
  comments,    ///< `w:comment`: the id, the author and the text.
  extended,    ///< `w15:commentEx`: by key, the key of the parent and whether the comment is resolved.
  ids,         ///< `w16cid:commentId`: by key, the durable id.
  extensible,  ///< `w16cex:commentExtensible`: by durable id, the date in UTC.
};

/// How a part of that kind writes its records.
struct Layout {
  std::string_view part_type;  ///< In the catalogue.
  std::string_view uri;        ///< Of the records and their attributes.
  std::string_view prefix;
  std::string_view record;
};

const Layout& layout_of(Kind kind) noexcept;

/// The two sorts of hexadecimal id, which any element of any of the parts may use.
enum class Pool : std::uint8_t { paragraph, durable };

/// The index of one part. A record is an element child of the document element; the comments part files
/// each `w:comment` under its key (the `w14:paraId` of its last paragraph) and its id, the others each
/// record under the values of the attributes that link it.
class PartIndex {
 public:
  /// The records whose field (`"key"`, or an attribute's local name) has that value, whatever the case of
  /// its letters, in no particular order. An empty value has none. Valid until the index next changes.
  std::span<const NodeId> records(std::string_view field, std::string_view value) const;

  /// Whether two records share a value of that field.
  bool has_duplicates(std::string_view field) const;

  /// The comments whose `w:id` reads as `id`, in no particular order.
  std::vector<NodeId> comments_with_id(std::int64_t id) const;

  /// The comments whose `w:id` is missing or no integer, in no particular order.
  std::vector<NodeId> comments_without_id() const;

  const NumberSet& comment_ids() const;

  /// The ids of that sort that the part uses, and how many of its values are no hexadecimal integer.
  const NumberSet& pool(Pool pool) const;
  std::size_t malformed(Pool pool) const;

  /// Filing a comment and what it holds costs about as much as reading the ids of thirty in a walk.
  static constexpr std::size_t walks_per_reading = 32;

  /// A fresh reading of a part of that kind.
  PartIndex(const Document& doc, Kind kind);
  bool catch_up(const Document& doc, std::span<const NodeId> touched);
  std::size_t size() const noexcept;
  /// A tree that serves as a part of another kind is read again as one.
  bool serves(Kind kind) const noexcept;
  bool operator==(const PartIndex& other) const;

  PartIndex(const PartIndex&) = delete;
  PartIndex& operator=(const PartIndex&) = delete;
  ~PartIndex();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// Runs `use(const PartIndex&)` on the index of a part of that kind, brought up to date. Requires the tree's
/// shared or exclusive lock.
template <class Use>
auto with_part_index(const Document& doc, Kind kind, Use&& use) {
  return xml::consult<PartIndex>(doc, std::forward<Use>(use), kind);
}

}  // namespace tavix::comments
