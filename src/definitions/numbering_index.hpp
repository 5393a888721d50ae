#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/number_set.hpp"
#include "xml/cache.hpp"
#include "xml/document.hpp"
#include "xml/node_table.hpp"

namespace tavix::definitions {

/// The identifiers of a numbering part, kept with its tree and in step with its edits, so that finding a list
/// or drawing a new id costs what the answer holds.
///
/// Two readings are kept. The lists themselves are the `w:num` and `w:abstractNum` children of the root,
/// whose ids are numbers with white space around them allowed; an import counts those elements and `w:nsid`
/// wherever they stand, and reads their ids as plain integers in their radix.
class NumberingIndex {
 public:
  /// An identifier that a list carries.
  enum class Field : std::uint8_t { num_id, abstract_num_id, durable_id };
  /// An identifier of the part as an import counts it.
  enum class Space : std::uint8_t { num, abstract_num, durable, nsid };

  /// `walk()` the first time `doc` is asked, else `use(const NumberingIndex&)` on its index, brought up to
  /// date. The caller holds the tree's lock, shared or exclusive.
  template <class Walk, class Use>
  static auto with(const Document& doc, Walk&& walk, Use&& use) {
    return xml::walk_then_consult<NumberingIndex>(doc, std::forward<Walk>(walk), std::forward<Use>(use));
  }

  explicit NumberingIndex(const Document& doc) { read(doc); }
  void refresh(const Document& doc, NodeId id);
  std::size_t size() const noexcept { return entries_.slots(); }
  bool operator==(const NumberingIndex& other) const {
    return lists_ == other.lists_ && spaces_ == other.spaces_;
  }

  /// The lists whose `field` is `value`, in no particular order. None when a list lacks that field or has
  /// something else than a number there, which a search must meet in document order.
  const std::vector<NodeId>* holding(Field field, std::int64_t value) const;

  /// The values of `field` in use, among those lists that have it. None when one of them is no number.
  const NumberSet* values(Field field) const;

  /// The values of `space` in use.
  const NumberSet& used(Space space) const noexcept {
    return spaces_[static_cast<std::size_t>(space)].census;
  }

  /// Whether some value of an import's space is no integer, which only a walk through the part can report.
  bool needs_walk() const noexcept;

 private:
  /// The values of one identifier.
  struct Column {
    NumberSet census;
    std::unordered_map<std::int64_t, std::vector<NodeId>> holders;
    std::size_t missing = 0;
    std::size_t malformed = 0;

    bool operator==(const Column& other) const {
      return census == other.census && xml::same_filing(holders, other.holders) && missing == other.missing &&
             malformed == other.malformed;
    }
  };

  struct Entry {
    std::array<std::optional<std::string>, 2> values;  ///< As listed under `fields_of`.
    std::uint8_t kind;
    bool at_root;
  };

  void read(const Document& doc);
  void enter(const Document& doc, NodeId id);
  void forget(NodeId id);
  void count(NodeId id, const Entry& entry, int change);

  xml::NodeTable<Entry> entries_;
  std::array<Column, 3> lists_;   ///< By `Field`.
  std::array<Column, 4> spaces_;  ///< By `Space`.
};

/// `find_id` and `next_id` of a list among the children of the root, answered by the index.
std::optional<NodeId> find_list(const Document& doc, NumberingIndex::Field field, std::int64_t value);
std::int64_t next_list_id(const Document& doc, NumberingIndex::Field field, std::int64_t start);

}  // namespace tavix::definitions
