#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "text/selection.hpp"
#include "xml/xml.hpp"

/// Handles to text. An operation takes the tree's lock itself, unless it is given the tree.
namespace tavix::text {

struct Range;

/// The text of a story container or of one paragraph, in one view. It stores none of that text.
struct Story {
  /// Throws `Invalid` unless `element` is a story container or a paragraph.
  static Story of(Xml xml, NodeId element, View view = View::current);

  std::string text() const;

  /// Throws `Invalid` unless start <= end <= the length of the text.
  Range range(std::size_t start, std::size_t end) const;

  /// The first occurrence of `literal` at or after `start`, which counts from the end when it is negative.
  std::optional<Range> find(std::string_view literal, std::int64_t start = 0) const;

  /// The offset at which a zero-width marker stands.
  std::size_t position(NodeId marker_id) const;

  /// The range from the marker `first` to the one that `find_last` gives, which is called under no lock. An
  /// edit by another thread meanwhile leaves the range stale, never wrong.
  Range range_between(NodeId first, const std::function<NodeId()>& find_last) const;

  /// Throws `Unsupported` for the original view.
  void check_writable() const;

  Xml xml;
  NodeId element;
  View view;
};

/// Two offsets in the text of a story. Any edit of the tree makes it stale.
struct Range {
  /// The shared lock of the tree. Throws `Stale` when the story is gone or the tree has changed.
  xml::XmlRead read() const;
  /// Throws what `read` would.
  void check() const { read(); }

  /// `check` under a lock that the caller holds, given the state revision that it reports.
  void check(const Document& doc, std::uint64_t current_revision) const;

  std::string text() const;

  /// The paragraph that holds the whole range.
  NodeId paragraph_id() const;

  /// Validates the range, which must lie in one paragraph, as the target of an edit. Does not `check`.
  Selection selection(const Document& doc, Leniency leniency = Leniency::strict) const;

  /// `check`, `selection` and `check_isolable` under one lock, for an edit that writes to other parts first.
  Selection checked_selection(Leniency leniency = Leniency::strict) const;

  /// `Xml::edit` for a change that was planned from this range. Throws `Stale` if the tree has changed since.
  template <class Change>
  auto edit(Change&& change) const {
    return story.xml.transact([&](xml::Transaction& transaction) {
      check(transaction.document(), transaction.revision());
      return change(transaction.document());
    });
  }

  /// Replaces the range, untracked, and returns the range of the new text. When the story is a paragraph and
  /// the text splits it, that range belongs to the story of the paragraph's container.
  Range replace(std::string_view new_text) const;

  Story story;
  std::size_t start;
  std::size_t end;
  std::uint64_t revision;  ///< The state revision that the offsets belong to.
};

}  // namespace tavix::text
