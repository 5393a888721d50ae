#pragma once

#include <cstddef>
#include <span>
#include <utility>

#include "xml/xml.hpp"

/// Splitting and joining. Either way the later paragraph keeps its id, its properties and its
/// mark.
namespace tavix::text {

/// A new document whose root is an empty paragraph with the attributes and properties of `paragraph`.
Document paragraph_shell(const Document& doc, NodeId paragraph);

/// Moves the children before `position` into a new paragraph right before this one, and returns the new one.
/// It is a copy of the root of `template_`, or else of this paragraph with its properties, less the paragraph
/// ids and the revisions of the mark.
NodeId split_at(Document& doc, NodeId paragraph, std::size_t position, const Document* template_ = nullptr);

/// Moves the content of `paragraphs`, in order and in one pass, to the start of the content of `survivor`.
/// They are left with only their properties, for the caller to remove together.
void move_content(Document& doc, std::span<const NodeId> paragraphs, NodeId survivor);

/// Splits a paragraph at an offset of its text, after checking that it can be. Returns both halves in order.
std::pair<NodeId, NodeId> split(const Xml& xml, NodeId paragraph, std::size_t offset);

/// Joins two adjacent paragraphs, after checking that they can be. Returns `second`.
NodeId join_pair(const Xml& xml, NodeId first, NodeId second);

}  // namespace tavix::text
