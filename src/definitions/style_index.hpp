#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/containers.hpp"
#include "xml/cache.hpp"
#include "xml/document.hpp"
#include "xml/name_census.hpp"
#include "xml/node_table.hpp"

namespace tavix::definitions {

/// The styles of a styles part, the `w:style` children of its root, by id and by display name. It lives with
/// the tree and follows its edits, so that looking a style up costs what the answer holds.
class StyleIndex {
 public:
  /// `walk()` through the styles while `doc` has been asked only a few times, else `use(const StyleIndex&)`
  /// on its index, brought up to date. The caller holds the tree's lock, shared or exclusive.
  template <class Walk, class Use>
  static auto with(const Document& doc, Walk&& walk, Use&& use) {
    return xml::walks_then_consult<StyleIndex>(doc, doc.children(doc.root()).size(), std::forward<Walk>(walk),
                                               std::forward<Use>(use));
  }

  /// Entering a style in the index costs about as much as comparing the ids of sixteen in a walk.
  static constexpr std::size_t walks_per_reading = 16;

  explicit StyleIndex(const Document& doc) { read(doc); }
  void refresh(const Document& doc, NodeId id);
  std::size_t size() const noexcept { return doc_children_; }
  bool operator==(const StyleIndex& other) const;

  /// How many styles have `id` as their `w:styleId`, and one of them, from the index of `doc` or a walk.
  static xml::NameCensus::Held styles_with_id(const Document& doc, std::string_view id);

  /// The styles whose one `w:name` has `name` as its `w:val`, in no particular order. None when some style
  /// has several `w:name`, which a search must meet in document order.
  std::optional<std::vector<NodeId>> with_name(std::string_view name) const;

  /// The `w:type` of a style of the index; "paragraph" when it has none.
  std::string_view kind(NodeId style) const;

  /// Whether some style has several `w:name`, which a walk through the styles must meet where it stands.
  bool needs_walk() const noexcept { return several_names_ > 0; }

  /// Every style id and every display name in use, with room for the caller's notes.
  const xml::NameCensus& ids() const noexcept { return id_census_; }
  const xml::NameCensus& names() const noexcept { return name_census_; }

 private:
  struct Entry {
    const std::string* id;    ///< The census's copy, if the style has one.
    const std::string* name;  ///< Likewise.
    std::optional<std::string> kind;
    bool has_several_names;
  };

  void read(const Document& doc);
  /// Brings the entry of a style up to date. An entry that has not changed is not touched, so that the notes
  /// of the censuses last.
  void enter(const Document& doc, NodeId style);
  void forget(NodeId style);

  std::size_t doc_children_ = 0;  ///< Of the root, when read.
  xml::NodeTable<Entry> entries_;
  std::size_t several_names_ = 0;  ///< Styles with more than one `w:name`.
  xml::NameCensus id_census_;
  xml::NameCensus name_census_;
};

}  // namespace tavix::definitions
