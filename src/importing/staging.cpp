#include "importing/staging.hpp"

#include <set>
#include <string>

#include "platform/containers.hpp"
#include "platform/unicode.hpp"

namespace tavix::importing {
namespace {

using Namespaces = std::set<std::string_view>;

Namespaces inherited_ignorables(const Document& source, NodeId id) {
  Namespaces ignorable;
  for (const NodeId ancestor : source.ancestors(id)) {
    const xml::Element& element = source.element(ancestor);
    for (const xml::Attribute& attribute : element.attributes) {
      if (!attribute.name.in(ns::mc)) continue;
      if (attribute.name.local() != "Ignorable") {
        throw Error::unsupported("Inherited MC directives other than Ignorable are unsupported");
      }
      for (const std::string_view prefix : unicode::tokens(attribute.value)) {
        const std::optional<std::string_view> uri = element.namespace_(prefix);
        if (!uri) throw Error::invalid("Unbound inherited Ignorable prefix");
        ignorable.insert(*uri);
      }
    }
  }
  return ignorable;
}

void declare_ignorable(Document& doc, NodeId id, const Namespaces& ignorable) {
  const auto own = unicode::tokens(doc.attribute(id, ns::mc, "Ignorable").value_or(""));
  std::vector<std::string> prefixes(own.begin(), own.end());
  const StringSet listed(prefixes.begin(), prefixes.end());
  for (const std::string_view uri : ignorable) {
    std::string prefix = doc.ensure_namespace(id, uri, "imported");
    if (!listed.contains(prefix)) prefixes.push_back(std::move(prefix));
  }
  doc.set_attribute_ns(id, ns::mc, "Ignorable", joined(prefixes, " "), "mc");
}

}  // namespace

Staged Staging::copy(const Document& source, NodeId id, std::string_view source_part, Kind kind) {
  const Namespaces ignorable = inherited_ignorables(source, id);
  Document& doc = copies_[kind];
  const NodeId copy = doc.import(source, id, std::nullopt);
  if (!ignorable.empty()) declare_ignorable(doc, copy, ignorable);
  return {&doc, copy, kind, source_part};
}

}  // namespace tavix::importing
