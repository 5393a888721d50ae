#include "properties/entries.hpp"

#include <utility>

#include "platform/containers.hpp"

namespace tavix::properties {

std::optional<NodeId> find(const Document& doc, std::string_view uri, std::string_view local) {
  return find_only(
      doc.children(doc.root()), [&](NodeId id) { return doc.is(id, uri, local); },
      [&] { return Error::invalid("Multiple {} values", local); });
}

NodeId existing(const Document& doc, std::string_view uri, std::string_view local) {
  const std::optional<NodeId> found = find(doc, uri, local);
  if (!found) throw Error::missing("{}", local);
  return *found;
}

Xml part_holding(std::optional<Xml> part, std::string_view local) {
  if (!part) throw Error::missing("{}", local);
  return *std::move(part);
}

void remove_entry(std::optional<Xml> part, std::string_view uri, std::string_view local) {
  part_holding(std::move(part), local).edit([&](Document& doc) { doc.remove(existing(doc, uri, local)); });
}

std::vector<std::string> entry_names(const std::optional<Xml>& part, bool (*listed)(const xml::Name&)) {
  if (!part) return {};
  const xml::XmlRead doc = part->read();
  std::vector<std::string> names;
  for (const NodeId id : doc->element_children(doc->root())) {
    if (const xml::Name& name = doc->element(id).name; listed(name)) names.emplace_back(name.local());
  }
  return names;
}

}  // namespace tavix::properties
