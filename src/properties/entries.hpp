#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/xml.hpp"

/// Core properties and settings are both kept as entries: children of a part's root, known by their names.
namespace tavix::properties {

/// The one entry of that name. Throws `Invalid` when there are several.
std::optional<NodeId> find(const Document& doc, std::string_view uri, std::string_view local);

/// `find`, but throws `Missing` when there is none.
NodeId existing(const Document& doc, std::string_view uri, std::string_view local);

/// The part in which to look for the entry `local`. Throws `Missing` for that entry when there is no part.
Xml part_holding(std::optional<Xml> part, std::string_view local);

/// Throws `Missing` when there is no such entry or no part.
void remove_entry(std::optional<Xml> part, std::string_view uri, std::string_view local);

/// The local names of the entries that are `listed`, in document order, repeats included.
std::vector<std::string> entry_names(const std::optional<Xml>& part, bool (*listed)(const xml::Name&));

}  // namespace tavix::properties
