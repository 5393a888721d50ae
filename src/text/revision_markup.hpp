#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "xml/document.hpp"

/// Recognises the markup of tracked changes. To all of these a dead node is no element at all.
namespace tavix::text {

/// The local name of a revision element of any kind, supported or not. Empty for any other node.
std::string_view revision_name(const Document& doc, NodeId id) noexcept;

inline bool is_revision(const Document& doc, NodeId id) noexcept { return !revision_name(doc, id).empty(); }

/// Whether `id` is a `w:rPrChange` or a `w:pPrChange`.
bool is_property_change(const Document& doc, NodeId id) noexcept;

/// Whether `id` or any element below it is a revision element.
bool holds_revision(const Document& doc, NodeId id) noexcept;

/// Whether `id` or any element below it is a `w:rPrChange`.
bool history(const Document& doc, NodeId id) noexcept;

/// The `w:ins` and `w:del` elements that track a paragraph's mark, in order.
std::vector<NodeId> marks(const Document& doc, NodeId paragraph);

/// The paragraph whose mark `id` tracks, when it is a `w:ins` or `w:del` in that place.
std::optional<NodeId> boundary_paragraph(const Document& doc, NodeId id);

}  // namespace tavix::text
