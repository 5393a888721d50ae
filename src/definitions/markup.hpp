#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "xml/document.hpp"

/// Reads and writes the `w:` attributes and child elements of definitions. Names are local names in the
/// WordprocessingML main namespace. See also text/word.hpp.
namespace tavix::definitions {

/// The largest identifier or measure that Word reads.
inline constexpr std::int64_t max_number = std::numeric_limits<std::int32_t>::max();

/// A paragraph, list or durable id as Word writes it: eight upper-case digits.
std::string hexadecimal_id(std::int64_t id);

/// Throws `Invalid`, naming `label`, unless `value` lies between 0 and `most`.
void check_range(std::string_view label, std::int64_t value, std::int64_t most = max_number);

/// An attribute as a decimal integer, white space around it ignored. Throws `Invalid` when it is missing or
/// anything else.
std::int64_t number(const Document& doc, NodeId id, std::string_view name);

/// The one child named `element` whose `attribute` is `value`. Throws `Invalid` when there are several, or
/// when any child of that name has no `number` there.
std::optional<NodeId> find_id(const Document& doc, NodeId parent, std::string_view element,
                              std::string_view attribute, std::int64_t value);

/// The smallest integer from `start` that no child named `element` has as its `attribute`. Throws `Invalid`
/// when that exceeds `max_number`, or when one of them has something other than a `number` there.
std::int64_t next_id(const Document& doc, NodeId parent, std::string_view element, std::string_view attribute,
                     std::int64_t start);

/// Leaves the document untouched when the attribute has that value already.
void set_word_attribute(Document& doc, NodeId id, std::string_view name, std::string_view value);
void set_word_attribute(Document& doc, NodeId id, std::string_view name, std::int64_t value);

/// Adds an empty element as the last child, wherever the schema would have it.
NodeId append(Document& doc, NodeId parent, std::string_view name);

/// `append`, with a `w:val`.
NodeId append_value(Document& doc, NodeId parent, std::string_view name, std::string_view value);
NodeId append_value(Document& doc, NodeId parent, std::string_view name, std::int64_t value);

/// Adds an empty element at its schema position, which may reorder its siblings.
NodeId insert(Document& doc, NodeId parent, std::string_view name);

/// Adds a copy of the root of `source` at its schema position. What it holds keeps its order.
NodeId insert_copy(Document& doc, NodeId parent, const Document& source);

/// The one child of that name, which is inserted when there is none. Throws `Invalid` when there are several.
NodeId ensure(Document& doc, NodeId parent, std::string_view name);

/// `ensure`, and sets the child's `w:val`.
NodeId set_value(Document& doc, NodeId parent, std::string_view name, std::string_view value);
NodeId set_value(Document& doc, NodeId parent, std::string_view name, std::int64_t value);

}  // namespace tavix::definitions
