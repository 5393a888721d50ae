#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "xml/document.hpp"

/// Small operations on Word elements: those of the transitional WordprocessingML main namespace, whatever
/// their prefix.
namespace tavix::text {

/// The local name of a Word element. Empty for any other node, a dead one included.
inline std::string_view name(const Document& doc, NodeId id) noexcept {
  const xml::Element* element = doc.find_element(id);
  return element != nullptr && element->name.in(ns::w) ? element->name.local() : std::string_view();
}

/// The `w:id` of an element. None when it is missing or no decimal integer.
std::optional<std::int64_t> word_id(const Document& doc, NodeId id);

/// The first Word child of that name. None for a dead parent.
std::optional<NodeId> child(const Document& doc, NodeId parent, std::string_view local) noexcept;

/// The one Word child of that name. Throws `Invalid` when there are several.
std::optional<NodeId> unique_child(const Document& doc, NodeId parent, std::string_view local);

/// All Word children of that name, in order.
std::vector<NodeId> children_named(const Document& doc, NodeId parent, std::string_view local);

/// All Word elements of that name in a subtree, in document order, `start` included.
std::vector<NodeId> descendants_named(const Document& doc, NodeId start, std::string_view local);

/// The element that follows `id` among its siblings.
std::optional<NodeId> next_element(const Document& doc, NodeId id);

/// The position of that child of `ancestor` which is `id` or holds it. Requires that there is one.
std::size_t position_under(const Document& doc, NodeId ancestor, NodeId id);

/// A new Word element with the prefix "w". It binds "xml" and "w", so it is complete in any tree.
xml::Element word_element(std::string_view local);

/// A new document whose root is a copy of the element `template_`, or else a bare run, and holds copies of
/// `children` and nothing else.
Document shell(const Document& doc, std::optional<NodeId> template_, std::span<const NodeId> children = {});

/// The child position that follows a paragraph's one `w:pPr`. 0 when it has none, or content before it.
std::size_t content_start(const Document& doc, NodeId paragraph);

/// Whether a Word element of that name holds the blocks of a story: a body, a note, a table, a cell and so
/// on.
bool container(std::string_view local) noexcept;

/// Whether a Word element of that name is a container with paragraphs and tables as its own children.
bool block_container(std::string_view local) noexcept;

/// Whether a Word element of that name starts or ends the range of a bookmark or a comment.
bool range_marker(std::string_view local) noexcept;

/// Whether a Word element of that name is a zero-width marker of a bookmark, a comment or a note.
bool marker(std::string_view local) noexcept;

/// Throws `Invalid` unless `id` is the element `story` or lies below it.
void inside(const Document& doc, NodeId story, NodeId id);

}  // namespace tavix::text
