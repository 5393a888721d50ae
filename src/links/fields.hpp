#pragma once

#include <optional>
#include <string_view>

#include "platform/bytes.hpp"
#include "xml/xml.hpp"

/// Simple fields, each built as a tree of its own for the caller to copy into a paragraph.
namespace tavix::links {

/// A `w:fldSimple` that shows `text` until Word updates it. `properties` is a document whose root is the
/// `w:rPr` of that text.
Xml field(std::string_view instruction, std::string_view text,
          std::optional<ByteView> properties = std::nullopt);

/// A REF field to the bookmark `name`, which must be an identifier. `switches` are unchecked field code.
Xml ref_field(std::string_view name, std::string_view text, std::string_view switches);

}  // namespace tavix::links
