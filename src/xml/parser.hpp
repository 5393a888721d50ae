#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "platform/bytes.hpp"
#include "xml/decode.hpp"
#include "xml/document.hpp"
#include "xml/limits.hpp"

/// The parser reads XML 1.0 with namespaces, in UTF-8 or UTF-16, without a DTD and with no entities but the
/// five predefined ones. Node ids follow document order. Every refusal is `Invalid`.
namespace tavix::xml {

Document parse_bytes_limited(std::string_view bytes, std::size_t byte_limit, std::size_t depth_limit);

/// Parses within the limits of every tree.
inline Document parse(std::string_view bytes) { return parse_bytes_limited(bytes, max_bytes, max_depth); }

/// `parse` for each of several documents, in order.
std::vector<Document> parse_all(std::span<const Bytes> documents);

/// Parses UTF-8 text that was decoded from `encoding`, which a declaration must agree with.
Document parse_encoded(std::string_view text, Encoding encoding, std::size_t depth_limit);

}  // namespace tavix::xml
