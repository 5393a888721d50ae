#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "definitions/markup.hpp"
#include "text/word.hpp"
#include "xml/document.hpp"

namespace tavix::importing {

/// The part of the destination that is to receive a copy.
enum class Kind : std::uint8_t { content, styles, numbering };

/// One value for each `Kind`.
template <class T>
class PerKind {
 public:
  T& operator[](Kind kind) noexcept { return values_[static_cast<std::size_t>(kind)]; }
  const T& operator[](Kind kind) const noexcept { return values_[static_cast<std::size_t>(kind)]; }

 private:
  std::array<T, 3> values_;
};

/// An element of a copy that waits in a `Staging`.
struct Staged {
  /// Another element of the same copy.
  Staged with_id(NodeId other) const noexcept { return {doc, other, kind, source_part}; }

  const xml::Element& element() const { return doc->element(id); }

  std::optional<std::string_view> word_attribute(std::string_view name) const noexcept {
    return text::word_attribute(*doc, id, name);
  }

  void set_word_attribute(std::string_view name, std::string_view value) const {
    definitions::set_word_attribute(*doc, id, name, value);
  }

  Document* doc;
  NodeId id;
  Kind kind;
  std::string_view source_part;  ///< Relationship ids and bookmark ids mean something only within this part.
};

/// Where copies are rewritten until they fit the destination, so that a refusal changes neither package.
/// Those of one `Kind` stand side by side at the top level of one document, in the order of their making.
class Staging {
 public:
  /// Copies an element, which takes along the `mc:Ignorable` of its ancestors. Throws `Unsupported` when they
  /// have any other Markup Compatibility attribute. `source_part` must outlive the result.
  Staged copy(const Document& source, NodeId id, std::string_view source_part, Kind kind);

  const Document& copies(Kind kind) const noexcept { return copies_[kind]; }

 private:
  PerKind<Document> copies_;
};

}  // namespace tavix::importing
