#pragma once

#include <cstddef>
#include <optional>

#include "platform/bytes.hpp"
#include "xml/xml.hpp"

namespace tavix::schema {

/// Copies the document element of `source` under `parent`, at `index` or else at its `insertion_position`,
/// and puts the copy's subtree into schema order wherever it has one. Returns the copy.
NodeId attach_document(Document& doc, NodeId parent, const Document& source,
                       std::optional<std::size_t> index = std::nullopt);

/// The same in a transaction of its own.
NodeId attach_document(const Xml& xml, NodeId parent, const Document& source,
                       std::optional<std::size_t> index = std::nullopt);

/// Attaches the document element of `data`, a complete document.
NodeId attach_xml(const Xml& xml, NodeId parent, ByteView data, std::optional<std::size_t> index);

/// Attaches a copy of an element of `source`, which may be `xml` itself. Never holds two locks.
NodeId attach_element(const Xml& xml, NodeId parent, const Xml& source, NodeId id,
                      std::optional<std::size_t> index);

}  // namespace tavix::schema
