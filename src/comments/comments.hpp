#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "package/package.hpp"
#include "text/story.hpp"

/// The comments of a package's main document. Everything here takes its own locks, reads the parts afresh,
/// and checks the linkage that it depends on before it changes anything.
namespace tavix::comments {

/// A handle to one `w:comment`. Whatever reads that element throws `Stale` once it is gone.
struct Comment {
  /// Throws `Invalid` when the `w:id` is missing or no integer.
  std::int64_t id() const;
  std::optional<std::string> author() const;
  std::string text() const;

  /// The text that the comment is about. Throws `Unsupported` unless the main part anchors it exactly once.
  text::Range range() const;

  /// The comment that this one answers.
  std::optional<Comment> parent() const;

  /// The direct answers, in the order of the comments part.
  std::vector<Comment> replies() const;

  /// Adds an answer, anchored just inside this comment's own anchors.
  Comment reply(std::string_view content, std::string_view by, std::string_view initials,
                std::optional<std::string_view> date) const;

  bool resolved() const;

  /// Writes nothing when the comment is in that state already.
  void resolve(bool value) const;

  /// Removes the comment and its replies at any depth, with their records and anchors. Returns their number.
  std::size_t delete_() const;

  /// `delete_` from the top of the thread.
  std::size_t delete_thread() const;

  Package package;
  Xml xml;  ///< The comments part.
  NodeId node_id;
};

struct Comments {
  /// Every comment, replies included, in the order of the comments part. Creates no part.
  std::vector<Comment> items() const;

  /// Throws `Missing` when no comment has that id, and `Invalid` when several have or any id is unreadable.
  Comment get(std::int64_t ident) const;

  /// Adds a comment on a range within one paragraph of the main part. Each line becomes a paragraph.
  Comment add(const text::Range& span, std::string_view content, std::string_view author,
              std::string_view initials, std::optional<std::string_view> date) const;

  Package package;
};

}  // namespace tavix::comments
