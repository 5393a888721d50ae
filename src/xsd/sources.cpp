#include "xsd/sources.hpp"

#include <fmt/core.h>

#include <algorithm>

#include "platform/error.hpp"
#include "platform/immortal.hpp"
#include "schema/embedded.hpp"
#include "xml/parser.hpp"

namespace tavix::xsd {
namespace {

using schema::embedded::File;
using schema::embedded::xsd_files;

bool is_microsoft(std::string_view uri) {
  constexpr std::string_view site = ns::w14.substr(0, ns::w14.find("office/"));
  return uri.starts_with(site);
}

/// libxml2 would follow any other location, out of the directory it is given.
void check_imports(const Document& doc, const File& file) {
  for (const NodeId child : doc.children(doc.root())) {
    if (!doc.is(child, ns::xsd, "import") && !doc.is(child, ns::xsd, "include")) continue;
    const std::string_view location = doc.attribute(child, ns::none, "schemaLocation").value_or("");
    if (std::ranges::find(xsd_files(), location, &File::name) == xsd_files().end()) {
      throw Error::invalid("XSD import is not a bundled local file: {}", file.name);
    }
  }
}

StringSet root_declarations(const Document& doc) {
  StringSet names;
  for (const NodeId child : doc.children(doc.root())) {
    if (!doc.is(child, ns::xsd, "element")) continue;
    if (const auto name = doc.attribute(child, ns::none, "name")) names.emplace(*name);
  }
  return names;
}

}  // namespace

Sources::Sources() {
  std::string imports;
  for (const File& file : xsd_files()) {
    const Document doc = xml::parse(file.text);
    check_imports(doc, file);
    const std::string target(doc.attribute(doc.root(), ns::none, "targetNamespace").value_or(""));
    if (!is_microsoft(target)) standard_namespaces_.push_back(target);
    roots_[target].merge(root_declarations(doc));
    imports += fmt::format(R"(<xs:import namespace="{}" schemaLocation="{}"/>)", target, file.name);
  }
  driver_ = fmt::format(R"(<xs:schema xmlns:xs="{}">{}</xs:schema>)", ns::xsd, imports);
}

bool Sources::declares_root(const xml::Name& name) const {
  const StringSet* locals = find_value(roots_, name.namespace_());
  return locals != nullptr && locals->contains(name.local());
}

const Sources& sources() {
  try {
    static const auto& read = immortal(Sources());
    return read;
  } catch (const Error& error) {
    throw Error::invalid("Bundled XSD setup failed: {}", error.message());
  }
}

}  // namespace tavix::xsd
