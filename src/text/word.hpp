#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "xml/document.hpp"

/// Small operations on Word elements: those of the transitional WordprocessingML main namespace, whatever
/// their prefix.
namespace tavix::text {

/// The most code points that Word allows in the name of a bookmark.
inline constexpr std::size_t max_bookmark_name = 40;

/// The local name of a Word element. Empty for any other node, a dead one included.
inline std::string_view name(const Document& doc, NodeId id) noexcept {
  const xml::Element* element = doc.find_element(id);
  return element != nullptr && element->name.in(ns::w) ? element->name.local() : std::string_view();
}

/// The value of a Word attribute. None also for a node that is dead or no element.
inline std::optional<std::string_view> word_attribute(const Document& doc, NodeId id,
                                                      std::string_view local) noexcept {
  const xml::Element* element = doc.find_element(id);
  return element != nullptr ? element->attribute(ns::w, local) : std::nullopt;
}

/// The `w:id` of an element. None when it is missing or no decimal integer.
std::optional<std::int64_t> word_id(const Document& doc, NodeId id);

/// Throws `Invalid`, naming the `subject` that the id belongs to, where `word_id` gives none.
std::int64_t required_id(const Document& doc, NodeId id, std::string_view subject);

/// Removes the `w14:paraId` and `w14:textId` of a paragraph or row, which a copy must not repeat.
void remove_paragraph_ids(Document& doc, NodeId id);

/// The first Word child of that name. None when the parent is none or dead.
std::optional<NodeId> child(const Document& doc, std::optional<NodeId> parent,
                            std::string_view local) noexcept;

/// The one Word child of that name. Throws `Invalid` when there are several.
std::optional<NodeId> unique_child(const Document& doc, NodeId parent, std::string_view local);

/// All Word children of that name, in order.
std::vector<NodeId> children_named(const Document& doc, NodeId parent, std::string_view local);

/// All Word elements of that name in a subtree, in document order, `start` included.
std::vector<NodeId> descendants_named(const Document& doc, NodeId start, std::string_view local);

/// The innermost Word element above `id` that has one of those names.
std::optional<NodeId> enclosing(const Document& doc, NodeId id,
                                std::initializer_list<std::string_view> names);

/// The element that follows `id` among its siblings.
std::optional<NodeId> next_element(const Document& doc, NodeId id);

/// The position of that child of `ancestor` which is `id` or holds it. Requires that there is one.
std::size_t position_under(const Document& doc, NodeId ancestor, NodeId id);

/// A new Word element with the prefix "w". It binds "xml" and "w", so it is complete in any tree.
xml::Element word_element(std::string_view local);

/// A new document whose root is an empty `word_element`.
Document word_document(std::string_view local);

/// A `word_document` whose root has that `w:id`, as the start or the end of a range does.
Document new_marker(std::string_view local, std::int64_t id);

/// A new document whose root is a copy of the element `template_`, or else a bare run, and holds copies of
/// `children` and nothing else.
Document shell(const Document& doc, std::optional<NodeId> template_, std::span<const NodeId> children = {});

/// The child position that follows a paragraph's one `w:pPr`. 0 when it has none, or content before it.
std::size_t content_start(const Document& doc, NodeId paragraph);

/// Whether a Word element of that name holds the blocks of a story: a body, a note, a cell and so on.
bool container(std::string_view local) noexcept;

/// Whether a Word element of that name is a container with paragraphs and tables as its own children.
bool block_container(std::string_view local) noexcept;

/// Whether a Word element of that name starts or ends the range of a bookmark or a comment.
bool range_marker(std::string_view local) noexcept;

/// Whether a Word element of that name is a zero-width marker of a bookmark, a comment or a note.
bool marker(std::string_view local) noexcept;

/// Throws `Invalid` unless `id` is the element `story` or lies below it.
void inside(const Document& doc, NodeId story, NodeId id);

/// Throws the error of `inside`, for a target in another tree.
[[noreturn]] void throw_not_inside();

}  // namespace tavix::text
