#pragma once

#include <string_view>
#include <vector>

#include "schema/report.hpp"
#include "xml/document.hpp"
#include "xml/namespace_set.hpp"

/// How Markup Compatibility markup must be written.
namespace tavix::schema {

/// Whether `mc_validate` checks the Markup Compatibility attribute of that local name.
bool is_compatibility_attribute(std::string_view local);

/// The namespaces that the element's own `Ignorable` attribute names; never the empty one.
xml::NamespaceSet ignorable_namespaces(const xml::Element& element);

/// Appends the Markup Compatibility issues of one element. Those of an `AlternateContent` include the issues
/// of its branches, but not of their content.
void mc_validate(const Document& doc, NodeId id, std::vector<Issue>& issues);

}  // namespace tavix::schema
