#pragma once

#include <cstdint>
#include <string_view>

#include "images/extent.hpp"
#include "xml/document.hpp"

namespace tavix::images {

/// A `w:drawing` that shows a picture in line with the text, but names no image yet. Throws `Invalid` for a
/// description that an attribute cannot hold.
Document inline_drawing(std::uint32_t id, Extent extent, std::string_view description);

/// Points such a drawing at its image.
void embed(Document& drawing, std::string_view relationship_id);

}  // namespace tavix::images
