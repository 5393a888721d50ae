#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/bytes.hpp"
#include "xml/document.hpp"

namespace tavix::package {

/// A record of one `Metadata`. Ids rise in document order and are never reused.
enum class RecordId : std::uint64_t {};

/// The value of an attribute of a record. Refuses one that is absent or empty.
std::string_view required(const xml::Element& record, std::string_view attribute);

/// Whether `text` is one or more characters that XML allows, none of them white space.
bool is_token(std::string_view text);

/// The text of the content-types part or of a relationship part: a root with a flat list of records.
///
/// It notes the edits since it was read, and serialises their result only when it is asked for, so an edit
/// takes constant time, yet one whose result could not be written is refused at once. It does not keep the
/// bytes that it was read from, which a small archive can inflate to a great size, but reads them again from
/// their source when it needs them.
class Metadata {
 public:
  /// Gives the bytes as read, every time the same.
  using Source = std::function<Bytes()>;

  /// The names of one kind of document.
  struct Vocabulary {
    std::string_view uri;
    std::string_view root;
    std::span<const std::string_view> records;
  };

  /// A record to be written. Its names are literals.
  struct Record {
    std::string_view name;
    std::vector<std::pair<std::string_view, std::string>> attributes;
  };

  /// How much can be appended, for certain, before the document meets any limit.
  struct Room {
    std::size_t bytes = 0;
    std::size_t records = 0;
  };

  /// A change that is known to work. It holds for as long as no other is committed.
  struct Edit {
    std::vector<RecordId> removed;
    std::optional<Record> appended;
    Room room_left;
  };

  using Visitor = std::function<void(RecordId, const xml::Element&)>;

  /// Checks the structure of the document, then shows `visit` each record in order.
  static Metadata read(Source source, const Vocabulary& vocabulary, const Visitor& visit);

  /// Makes every check of a change, and changes nothing.
  Edit prepare(std::vector<RecordId> removed, std::optional<Record> appended = std::nullopt) const;

  /// The id that the next appended record gets.
  RecordId next_id() const noexcept { return RecordId{next_id_}; }

  void commit(Edit edit);

  /// How many commits have begun.
  std::uint64_t commits() const noexcept { return commits_; }

  /// The document with all committed edits. Whatever in it is no record stays as it was.
  Bytes bytes() const;

 private:
  Metadata(Source source, const Document& parsed);

  Document document() const;
  Room room_for(const Record& record) const;

  Source source_;
  std::size_t root_name_size_;
  std::uint64_t next_id_;  ///< A record of the source has the id of its node there; appended ones follow.
  std::vector<NodeId> removed_;
  std::map<RecordId, Record> appended_;
  std::optional<Room> room_;  ///< Unknown until the first edit.
  std::uint64_t commits_ = 0;
  bool edited_ = false;                      ///< Until then, the bytes are those of the source.
  mutable std::optional<Bytes> serialised_;  ///< Of the edited document, once asked for.
};

}  // namespace tavix::package
