#include "schema/names.hpp"

#include <algorithm>

#include "platform/containers.hpp"
#include "platform/immortal.hpp"
#include "schema/embedded.hpp"
#include "schema/record.hpp"

namespace tavix::schema {
namespace {

/// The address that the names of a tree use too, where there is one, so that comparing them reads no text.
std::string_view interned(std::string_view uri) { return ns::find_interned(uri).value_or(uri); }

std::map<std::string_view, std::string_view> read_namespaces() {
  const Section section(embedded::namespaces);
  std::map<std::string_view, std::string_view> table;
  for (const auto& [prefix, uri] : section.root().members()) table.emplace(prefix, interned(uri.text()));
  return table;
}

}  // namespace

const std::map<std::string_view, std::string_view>& namespace_table() {
  static const auto& table = immortal(read_namespaces());
  return table;
}

std::string_view namespace_of(std::string_view prefix) {
  const std::string_view* uri = find_value(namespace_table(), prefix);
  return uri ? *uri : "";
}

std::string_view prefix_of(std::string_view uri) {
  const auto& table = namespace_table();
  const auto found = std::ranges::find_if(table, [&](const auto& binding) { return binding.second == uri; });
  return found == table.end() ? "" : found->first;
}

std::string_view prefix_part(std::string_view qname) {
  const std::size_t colon = qname.find(':');
  return colon == std::string_view::npos ? "" : qname.substr(0, colon);
}

Name expand(std::string_view qname) {
  const std::size_t colon = qname.find(':');
  if (colon == std::string_view::npos) return {"", qname};
  return {namespace_of(qname.substr(0, colon)), qname.substr(colon + 1)};
}

}  // namespace tavix::schema
