#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/word_ids.hpp"
#include "xml/document.hpp"

namespace tavix::revisions {

/// An RFC 3339 date and time, or else the present moment, as it is written in a document: in UTC, to the
/// microsecond. Throws `Invalid` for any other text, such as a time without an offset, and for an instant
/// that a document cannot hold: a leap second, or one whose year in UTC lies outside 1 to 9999.
std::string timestamp(std::optional<std::string_view> date);

/// The author, the date and the ids of the tracked changes that one operation makes. Make one for the
/// operation, under the lock under which the tree is then changed: its ids avoid those that the tree had
/// then.
class Metadata {
 public:
  /// Throws `Invalid` for an empty author, a date that `timestamp` refuses, and an author that XML cannot
  /// hold, in this order.
  Metadata(const Document& doc, std::string_view author, std::optional<std::string_view> date);

  /// The smallest id that no `w:id` of the tree had and that was not drawn before.
  std::int64_t draw_id() { return ids_->draw(); }

  /// A new Word element with the author, the date and a new id. Throws `Invalid` for an author too long for
  /// an attribute.
  xml::Element stamp(std::string_view local);

  /// A new document whose root is a `stamp` that holds a copy of the root of `child`.
  Document element(std::string_view local, const Document& child);

 private:
  std::string author_;
  std::string date_;
  std::optional<text::RevisionIds> ids_;
};

}  // namespace tavix::revisions
