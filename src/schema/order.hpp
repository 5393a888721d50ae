#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "xml/document.hpp"

/// Schema order: the element children of an element are in it when their slots never decrease. Sorting is
/// stable, leaves text, comments and processing instructions where they are, and does not touch a list that
/// is in order.
namespace tavix::schema {

/// The index among all children of `parent` at which a new element of that name belongs: before the first
/// element of a later slot, else at the end. Puts the existing children into schema order first. Throws
/// `Invalid`, ending "; supply index=", when the parent has no order or the new name or a child has no slot
/// in it.
std::size_t insertion_position(Document& doc, NodeId parent, std::string_view uri, std::string_view local);

/// `insertion_position`, then `insert(index)`, which puts one new element of that name at that index and
/// changes nothing else among the children of `parent`, and returns it. The next insertion under a long
/// `parent` then costs what it touches. `insert` must not place children by schema order itself.
NodeId insert_in_order(Document& doc, NodeId parent, std::string_view uri, std::string_view local,
                       const std::function<NodeId(std::size_t)>& insert);

/// `insert_in_order` for runs of new elements, a run for each of `locals`: `insert(indexes)` puts the run of
/// `locals[i]` together at `indexes[i]`, its `insertion_position` in the list as it stood (runs that share an
/// index in the order of the schema), and returns the runs in the order of `locals`.
std::vector<std::vector<NodeId>> insert_runs_in_order(
    Document& doc, NodeId parent, std::string_view uri, std::span<const std::string_view> locals,
    const std::function<std::vector<std::vector<NodeId>>(std::span<const std::size_t>)>& insert);

/// Throws what `insertion_position` would, for an edit of several trees that must refuse before it starts.
void check_placeable(const Document& doc, NodeId parent, std::string_view uri, std::string_view local);

enum class Reach : std::uint8_t { children, subtree };

/// What to do when the children of the element asked for have no order. Any below it are always skipped.
enum class Unordered : std::uint8_t { skip, refuse };

/// Puts the children of `id`, or of every element in its subtree, into schema order. A refusal is `Invalid`
/// and says why.
void reorder(Document& doc, NodeId id, Reach reach, Unordered unordered);

}  // namespace tavix::schema
