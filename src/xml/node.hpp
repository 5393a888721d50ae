#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "xml/arena_vector.hpp"
#include "xml/bindings.hpp"
#include "xml/child_list.hpp"
#include "xml/name.hpp"
#include "xml/node_id.hpp"
#include "xml/tree_string.hpp"

namespace tavix::xml {

struct Attribute {
  Name name;
  TreeString value;  ///< Normalised and unescaped.
};

using AttributeList = ArenaVector<Attribute>;

/// An element without its children. It is complete in itself, so a copy can go into any tree.
/// Whoever builds one keeps to this: `namespaces` binds every prefix that its names use, as they use it.
struct Element {
  Name name;
  AttributeList attributes;  ///< In document order; no namespace declarations.
  Bindings namespaces;       ///< All that are in scope, inherited ones included.

  /// An element without attributes, which binds the prefix of its name and no other.
  static Element declaring(const Name& name);

  /// The attribute of that expanded name, or null.
  const Attribute* find_attribute(std::string_view uri, std::string_view local) const noexcept {
    for (const Attribute& candidate : attributes) {
      if (candidate.name.is(uri, local)) return &candidate;
    }
    return nullptr;
  }

  std::optional<std::string_view> attribute(std::string_view uri, std::string_view local) const noexcept {
    if (const Attribute* found = find_attribute(uri, local)) return found->value;
    return std::nullopt;
  }

  /// The namespace name that `prefix` stands for here.
  std::optional<std::string_view> namespace_(std::string_view prefix) const noexcept;

  /// The name that an edit asks for, checked against this element's scope. Without a prefix it takes the
  /// first that is bound to `uri`. Throws `Invalid` for a name that could not be written here.
  Name edit_name(std::string_view uri, std::string_view local, std::optional<std::string_view> prefix,
                 NameOf role) const;
};

/// Character data; CDATA sections are stored as this too.
struct Text {
  /// A text node from outside text. Throws what `check_value` throws.
  static Text checked(std::string_view text);

  TreeString value;
};

struct Comment {
  /// A comment from outside text, with its line ends normalised. Throws `Invalid` for text it cannot hold.
  static Comment checked(std::string_view text);

  std::string value;
};

/// A processing instruction.
class Pi {
 public:
  /// Normalises the line ends of `data`. Throws what `check_pi` throws.
  Pi(std::string_view target, std::string_view data);

  std::string_view target() const noexcept { return markup().substr(0, markup_.find(' ')); }
  std::string_view data() const noexcept;

  /// What stands between "<?" and "?>".
  std::string_view markup() const noexcept { return markup_; }

 private:
  std::string markup_;  // One string, so that this rare kind does not widen every node.
};

using NodeKind = std::variant<Text, Element, Comment, Pi>;

/// One slot of a `Document`.
class Node {
 public:
  /// An empty slot.
  Node() = default;
  /// A node of `kind`, a `NodeKind` or one of its alternatives, which is then built in place.
  template <class Kind>
  Node(std::optional<NodeId> parent, Kind&& kind) noexcept
      : kind_(std::forward<Kind>(kind)), parent_(parent.value_or(top_level)) {}

  const NodeKind& kind() const noexcept { return kind_; }

  /// None at the top level.
  std::optional<NodeId> parent() const noexcept {
    return parent_ == top_level ? std::nullopt : std::optional(parent_);
  }

  /// Empty unless this is an element.
  std::span<const NodeId> children() const noexcept { return children_.ids(); }

  /// Null for any other kind.
  const Element* element() const noexcept { return std::get_if<Element>(&kind_); }
  const Text* text() const noexcept { return std::get_if<Text>(&kind_); }

  /// Whether this is character data with more than White_Space in it.
  bool is_visible_text() const noexcept;

  /// Whether this is an element of that expanded name.
  bool is(std::string_view uri, std::string_view local) const noexcept {
    return element() != nullptr && element()->name.is(uri, local);
  }

 private:
  friend class Document;

  static constexpr NodeId top_level{0xFFFF'FFFE};
  static constexpr NodeId vacant{0xFFFF'FFFF};

  bool is_live() const noexcept { return parent_ != vacant; }

  [[no_unique_address]] NodeKind kind_;  // Lets `parent_` use the variant's padding: a node is 56 bytes.
  NodeId parent_ = vacant;
  ChildList children_;
};

}  // namespace tavix::xml
