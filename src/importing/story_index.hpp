#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/number_set.hpp"
#include "xml/cache.hpp"
#include "xml/document.hpp"
#include "xml/name_census.hpp"
#include "xml/node_table.hpp"

namespace tavix::importing {

/// The identifiers that the stories of one tree hold and an import must not repeat: bookmark ids and names,
/// drawing ids and paragraph ids. It lives with the tree and follows its edits, so that an import into a
/// large document costs what it brings, not what the document holds.
///
/// The stories are the whole tree, or the root's children of one name (the notes of a notes part, say).
class StoryIndex {
 public:
  enum class Space : std::uint8_t { bookmark, drawing, paragraph };

  /// `walk()` the first time `doc` is asked, else `use(const StoryIndex&)` on the index of `doc`, whose
  /// stories are the root's children named `story`, or the root when that is none, brought up to date. The
  /// caller holds the tree's lock.
  template <class Walk, class Use>
  static auto with(const Document& doc, std::optional<std::string_view> story, Walk&& walk, Use&& use) {
    return xml::walk_then_consult<StoryIndex>(doc, std::forward<Walk>(walk), std::forward<Use>(use), story);
  }

  StoryIndex(const Document& doc, std::optional<std::string_view> story);
  void refresh(const Document& doc, NodeId id);
  std::size_t size() const noexcept { return entries_.slots(); }
  bool serves(std::optional<std::string_view> story) const { return story == story_; }
  bool operator==(const StoryIndex& other) const {
    return story_ == other.story_ && spaces_ == other.spaces_ && names_ == other.names_ &&
           malformed_ == other.malformed_ && others_ == other.others_;
  }

  /// Whether the stories hold an identifier that is no integer, or a bookmark or drawing without one, or
  /// whether the root has children other than stories: then only a walk through the stories can say what to
  /// refuse, or what counts.
  bool needs_walk() const noexcept { return malformed_ > 0 || others_ > 0; }

  const NumberSet& used(Space space) const noexcept { return spaces_[static_cast<std::size_t>(space)]; }
  const xml::NameCensus& bookmark_names() const noexcept { return names_; }

 private:
  /// What one element adds to the census. Ids are kept as read, so that a change can be taken back.
  struct Entry {
    std::array<std::int64_t, 3> values{};        ///< By `Space`, where `counts` and not `malformed`.
    std::uint8_t counts = 0;                     ///< A bit for each space that the element belongs to.
    std::uint8_t malformed = 0;                  ///< A bit for each of those where it has no integer.
    bool is_other = false;                       ///< A child of the root that is no story.
    const std::string* bookmark_name = nullptr;  ///< The census's copy.
  };

  void read(const Document& doc);
  void enter(const Document& doc, NodeId id);
  void forget(NodeId id);
  void count(NodeId id, Entry& entry, int change);

  std::optional<std::string> story_;
  xml::NodeTable<Entry> entries_;
  std::array<NumberSet, 3> spaces_;
  xml::NameCensus names_;
  std::size_t malformed_ = 0;
  std::size_t others_ = 0;
};

}  // namespace tavix::importing
