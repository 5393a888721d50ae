#pragma once

#include <optional>
#include <string_view>

#include "package/package.hpp"

namespace tavix::package_schema {

/// Stores `content`, unparsed, as the main document's custom XML item with that id, and returns its part. Ids
/// are compared and stored in upper case. An existing item keeps its properties, whatever `schema_uri` says.
Part set_custom_xml(const Package& package, std::string_view item_id, const Bytes& content,
                    std::optional<std::string_view> schema_uri);

}  // namespace tavix::package_schema
