#include "laws.hpp"

#include <variant>
#include <vector>

#include "package/part_names.hpp"
#include "platform/containers.hpp"
#include "platform/unicode.hpp"
#include "xml/parser.hpp"

namespace tavix::fuzz {
namespace {

/// Writes a subtree with nothing escaped, between control characters that XML cannot hold. Adjacent text
/// nodes run together, as they do in a file.
void outline(const Document& doc, NodeId id, std::string& out) {
  const auto write_name = [&](const xml::Name& name) {
    out.append("\1").append(name.namespace_()).append("\2").append(name.lexical()).append("\2");
  };
  std::visit(Overloaded{
                 [&](const xml::Element& element) {
                   write_name(element.name);
                   for (const xml::Attribute& attribute : element.attributes) {
                     write_name(attribute.name);
                     out += attribute.value;
                   }
                   out += '\3';
                   for (const NodeId child : doc.children(id)) outline(doc, child, out);
                   out += '\4';
                 },
                 [&](const xml::Text& text) { out += text.value; },
                 [&](const xml::Comment& comment) { out.append("\5").append(comment.value).append("\5"); },
                 [&](const xml::Pi& pi) { out.append("\6").append(pi.markup()).append("\6"); },
             },
             doc.node(id).kind());
}

std::string outline(const Document& doc) {
  std::string out;
  for (const NodeId id : doc.sequence()) outline(doc, id, out);
  return out;
}

void list_relationships(const PackageData& data, std::string_view source, std::string& out) {
  for (const Relationship& related : data.relationships(source)) {
    out += fmt::format("  {} {} {}\n", related.id, related.type, related.target);
  }
}

/// The name, content type, relationships and content of each part.
std::string inventory(const PackageData& data) {
  std::string out = data.main() + '\n';
  list_relationships(data, package::package_root, out);
  for (const std::string& name : data.part_names()) {
    out += name + ' ';
    attempt([&] { out += data.content_type(name); });
    attempt([&] { out += fmt::format(" {}\n", std::hash<std::string_view>()(data.data(name).view())); });
    attempt([&] { list_relationships(data, name, out); });
  }
  return out;
}

}  // namespace

void broken(std::string_view law, std::string_view evidence) {
  internal_error(fmt::format("{}\n{}", law, evidence));
}

void require_equal(std::string_view actual, std::string_view expected, std::string_view law) {
  if (actual == expected) return;
  broken(law, fmt::format("actual:   {}\nexpected: {}", unicode::quoted(unicode::repaired(actual)),
                          unicode::quoted(unicode::repaired(expected))));
}

Document require_same_tree(const Document& doc, std::string_view bytes) {
  Document again = must_succeed("a serialised tree parses", [&] { return xml::parse(bytes); });
  require_equal(outline(again), outline(doc), "a serialised tree parses to the same tree");
  return again;
}

void require_same_package(const Package& package, const Bytes& archive) {
  const Package again =
      must_succeed("a saved package opens", [&] { return Package::from_bytes(archive.view()); });
  require_equal(again.lock(inventory), package.lock(inventory), "a saved package opens with the same parts");
}

}  // namespace tavix::fuzz
