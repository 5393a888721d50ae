#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xml/document.hpp"

/// A paragraph as plain text, with what it takes to map offsets back to markup. Offsets count code points.
namespace tavix::text {

/// U+FFFC, which stands for whatever cannot be shown as text.
inline constexpr std::string_view object_character = "\uFFFC";

enum class View : std::uint8_t {
  current,   ///< Shows insertions and hides deletions.
  original,  ///< Shows deletions and hides insertions.
};

/// How much of a `Projection` to fill in. Each level includes those before it.
enum class Detail : std::uint8_t {
  text,     ///< `text` and `length`.
  layout,   ///< All but `markers`.
  markers,  ///< Everything.
};

/// The characters that one child of the paragraph shows.
struct Span {
  NodeId node;
  std::size_t start;
  std::size_t end;
};

/// Characters, or a place between two, that edits must respect.
struct Protected {
  enum class Kind : std::uint8_t {
    opaque,   ///< An object character, a zero-width mark, text with markup in it, an unterminated field.
    wrapper,  ///< An insertion, a deletion, a hyperlink, a run with property history.
  };

  std::size_t start;
  std::size_t end;
  Kind kind;
};

/// A simple or a complex field. One whose result is empty shows an object character after that result.
struct Field {
  NodeId begin_node;                      ///< The `w:fldSimple`, or the run of the begin character.
  std::optional<NodeId> separate_node{};  ///< The run of the separator, if the field has one.
  std::optional<NodeId> end_node{};       ///< The run of the end character; none for a simple field.
  std::string instruction{};
  std::size_t start;
  std::size_t result_start;
  std::size_t result_end;
  std::size_t end;

  /// For an empty range, whether it lies strictly inside.
  bool overlaps(std::size_t from, std::size_t to) const noexcept { return start < to && from < end; }
  bool lies_within(std::size_t from, std::size_t to) const noexcept { return from <= start && end <= to; }
  bool result_holds(std::size_t from, std::size_t to) const noexcept {
    return result_start <= from && to <= result_end;
  }
};

/// The field characters and instruction text at one offset that belong to no field begun in this paragraph,
/// such as the end of a table of contents.
struct LooseCode {
  bool operator==(const LooseCode&) const = default;

  std::size_t offset;
  std::string code;  ///< Good for comparing only.
};

/// A snapshot, true for as long as the tree does not change.
struct Projection {
  std::string text;
  std::size_t length = 0;   ///< Of `text`, in code points.
  std::vector<Span> spans;  ///< One for each child of any kind, so their indexes are child positions.
  std::vector<Protected> protected_;
  std::vector<Field> fields;  ///< The complete ones, in the order in which they end.
  std::vector<Field> open;    ///< Those that begin here and do not end here, outermost first.
  std::vector<LooseCode> loose;
  std::unordered_map<NodeId, std::size_t> markers;  ///< Where each inline node starts, hidden or not.
  std::size_t nodes = 0;  ///< How many nodes were read to project it, which is what projecting it cost.

  /// Whether it holds a part of a field that begins or ends elsewhere.
  bool has_partial_field() const noexcept { return !open.empty() || !loose.empty(); }

  /// Appends the object character.
  void push();

  /// Empties it and keeps its memory.
  void clear() noexcept;
};

/// Projects the children of `id`, whatever element it is, as the content of a paragraph.
Projection paragraph(const Document& doc, NodeId id, View view = View::current,
                     Detail detail = Detail::layout);

/// `paragraph` into `projection`, whose content it replaces and whose memory it reuses.
void project(const Document& doc, NodeId id, View view, Detail detail, Projection& projection);

/// The text that one child of a run shows.
std::string token(const Document& doc, NodeId id);

}  // namespace tavix::text
