#include "compare/links.hpp"

#include <string_view>

#include "text/fields.hpp"
#include "text/word.hpp"

namespace tavix::compare {
namespace {

/// An argument of a field and the space after it. Unescaped, a quotation mark would end it early.
std::string argument(std::string_view value) {
  std::string quoted = "\"";
  for (const char c : value) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\" ";
}

std::string instruction(const xml::Element& link, const Links& links) {
  const auto id = link.attribute(ns::r, "id");
  const std::string* target = id ? find_value(links, *id) : nullptr;
  if (id && target == nullptr) throw Error::invalid("Hyperlink relationship is missing");
  if (link.attribute(ns::w, "tgtFrame") || link.attribute(ns::w, "docLocation")) {
    throw Error::unsupported("Hyperlinks with target frames or document locations are unsupported");
  }
  const auto anchor = link.attribute(ns::w, "anchor");
  if (target == nullptr && !anchor) throw Error::invalid("Hyperlink has no target");

  std::string code = " HYPERLINK ";
  if (target != nullptr) code += argument(*target);
  if (anchor) code += "\\l " + argument(*anchor);
  if (const auto tooltip = link.attribute(ns::w, "tooltip")) code += "\\o " + argument(*tooltip);
  return code;
}

}  // namespace

Links hyperlinks(const PackageData& package) {
  Links links;
  for (const Relationship& relationship : package.relationships(package.main())) {
    if (is_hyperlink(relationship)) links.insert_or_assign(relationship.id, relationship.target);
  }
  return links;
}

void expand_links(Document& doc, NodeId paragraph, const Links& links) {
  for (const NodeId link : text::descendants_named(doc, paragraph, "hyperlink")) {
    const auto [parent, index] = doc.position(link);
    text::complex_field(doc, *parent, index, instruction(doc.element(link), links), {}, doc.children(link));
    doc.remove(link);
  }
}

}  // namespace tavix::compare
