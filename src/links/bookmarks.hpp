#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/story.hpp"

/// A bookmark is a `w:bookmarkStart`, which carries the name, and the `w:bookmarkEnd` with the same `w:id`.
/// Ids are compared as numbers and names byte for byte.
namespace tavix::links {

/// A handle to one bookmark. It knows only its start, and is `Stale` once that is gone.
struct Bookmark {
  Xml xml() const { return story.xml; }
  std::optional<std::string> name() const;
  std::int64_t id() const;

  /// The `w:bookmarkEnd`. Throws `Invalid` unless the story has exactly one start and one end with this id,
  /// and no marker without a valid id.
  NodeId end() const;

  /// Throws `Invalid` unless both markers stand in paragraphs of the story, the start first.
  text::Range range() const;
  std::string text() const;

  /// A REF field to this bookmark. It shows `shown`, or else the bookmarked text.
  Xml reference(std::optional<std::string_view> shown, std::string_view switches) const;

  /// Removes both markers and leaves what is between them. Refuses whatever `range` refuses.
  void remove() const;

  text::Story story;
  NodeId node;
};

/// The bookmarks that start in one story, whatever its view.
struct Bookmarks {
  /// In document order.
  std::vector<Bookmark> items() const;

  /// Throws `Invalid` when several have that name.
  std::optional<Bookmark> find(std::string_view name) const;

  /// Marks a range of one paragraph. The name must be new to the whole tree; the id is the smallest free.
  Bookmark add(const text::Range& span, std::string_view name) const;

  /// A REF field to `name`. That bookmark need exist only when there is no text to be `shown` but its own.
  Xml reference(std::string_view name, std::optional<std::string_view> shown,
                std::string_view switches) const;

  text::Story story;
};

}  // namespace tavix::links
