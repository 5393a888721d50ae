#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "package/package.hpp"
#include "platform/bytes.hpp"
#include "text/story.hpp"

/// The footnotes of a package. Everything here takes its own locks and reads the parts afresh.
namespace tavix::footnotes {

/// A handle to one regular `w:footnote`. It throws `Stale` once that element is gone.
struct Footnote {
  /// The note's number. Throws `Invalid` when the `w:id` is missing or no integer.
  std::int64_t id() const;

  /// Without the white space that follows the note's mark.
  std::string text() const;

  /// A tree of its own, whose root is a run that refers to this note.
  Xml reference() const;

  /// Removes the note, and every reference to it in any story. Returns the number of references.
  std::size_t delete_() const;

  Package package;
  Xml xml;  ///< The footnotes part.
  NodeId node_id;
};

/// Even an operation that only reads gives an existing footnotes part the separator notes that it lacks.
struct Footnotes {
  /// The regular notes, in the order of their part. Creates no part.
  std::vector<Footnote> items() const;

  /// The first regular note with that number. Throws `Missing` when there is none.
  Footnote get(std::int64_t ident) const;

  /// Adds a note that nothing refers to yet, and the part and the two styles that it needs. Each of `blocks`
  /// is an XML document whose root goes into the note.
  Footnote create(const std::vector<Bytes>& blocks) const;

  /// `create`, with a reference after a range within one paragraph of the main part.
  Footnote add(const text::Range& span, const std::vector<Bytes>& blocks) const;

  Package package;
};

}  // namespace tavix::footnotes
