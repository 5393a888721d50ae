#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "package/package.hpp"
#include "text/story.hpp"

/// A target that begins with "#" names a bookmark and is stored in `w:anchor`. Any other is external, and is
/// stored in a relationship of the story's part, which all links to that target share.
///
/// The package and the tree are locked in turn, never together.
namespace tavix::links {

struct Hyperlink;

/// The hyperlinks of one story of a package.
struct Hyperlinks {
  /// Every `w:hyperlink` in document order, however deep it lies.
  std::vector<Hyperlink> items() const;

  /// Wraps a nonempty range of one paragraph.
  Hyperlink add(const text::Range& span, std::string_view target) const;

  /// A tree of its own: a `w:hyperlink` that holds the root of each document in `children`. An external
  /// target gets its relationship at once, as by `external_id`.
  Xml build(std::string_view target, const std::vector<Bytes>& children,
            std::optional<std::string_view> part) const;

  /// The id of the external relationship to `target` from `part`, or else from the story's part. It is made
  /// when there is none. Here "#" means nothing special.
  std::string external_id(std::string_view target, std::optional<std::string_view> part) const;

  /// The part that holds the story. Throws `Invalid` when the package has none, or `part_uri` is another.
  std::string owner() const;

  /// The id of the first external hyperlink relationship from `source` to exactly that target.
  std::optional<std::string> find_external(std::string_view source, std::string_view target) const;

  /// `find_external`, or else the id of a new relationship.
  std::string external_relationship(std::string_view source, std::string_view target) const;

  /// The number of elements in the story's tree that may use a relationship: those with its id as the value
  /// of any attribute.
  std::size_t references(std::string_view id) const;

  /// Removes a hyperlink relationship of `source` that has no `references`. Leaves any other alone.
  void release(std::string_view source, const std::optional<Relationship>& relationship) const;

  Package package;
  text::Story story;
  std::optional<std::string> part_uri;  ///< The part in which the caller believes the story to be.
};

/// A handle to one `w:hyperlink`. It is `Stale` once that element is gone.
struct Hyperlink {
  Xml xml() const { return links.story.xml; }
  std::optional<std::string> anchor() const;

  /// In the story's view.
  std::string text() const;

  /// The target of its relationship, resolved when that is internal; else "#" and its anchor, if it has one.
  std::optional<std::string> target() const;

  /// Leaves the element with either an anchor or a relationship, and drops a relationship that it alone used.
  /// A target that is refused changes nothing.
  void set_target(std::string_view target) const;

  /// Puts its content in its place, and drops a relationship that it alone used. Throws `Unsupported` unless
  /// it stands directly in a paragraph that can be edited.
  void remove() const;

  /// The relationship that its `r:id` names, if there is one.
  std::optional<Relationship> relationship() const;

  Hyperlinks links;
  NodeId node;
};

}  // namespace tavix::links
