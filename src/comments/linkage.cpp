#include "comments/linkage.hpp"

namespace tavix::comments {
namespace {

NodeId key_paragraph(const Document& doc, NodeId comment) {
  const std::optional<NodeId> paragraph = last_paragraph(doc, comment);
  if (!paragraph) throw Error::unsupported("Comment has no paragraph for modern linkage");
  return *paragraph;
}

std::string read_key(const Document& doc, NodeId comment) {
  return std::string(doc.attribute(key_paragraph(doc, comment), ns::w14, "paraId").value_or(""));
}

}  // namespace

std::string linkage_key(Roots& roots, const Comment& comment) {
  std::string key = read_key(*comment.xml.read(), comment.node_id);
  roots.key_owner(key, "comment paragraph ID");
  return key;
}

void give_key(const Comment& comment, std::string_view key) {
  comment.xml.edit([&](Document& doc) { set_paragraph_id(doc, key_paragraph(doc, comment.node_id), key); });
}

void check_key_can_be_given(const Comment& comment, std::string_view key, const Document& then_added) {
  const xml::XmlRead doc = comment.xml.read();
  const xml::Bindings& scope = doc->element(key_paragraph(*doc, comment.node_id)).namespaces;
  const auto in_scope = [&](std::string_view uri) {
    return scope.find_for(uri, xml::NameOf::attribute) != nullptr;
  };
  // Otherwise the key adds attributes alone, and what follows was checked against the part as it is.
  if (in_scope(ns::w14) && in_scope(ns::mc)) return;
  // A namespace is declared on the root, and every element carries it: try that on a copy of the part, which
  // has its namespace context, and then the addition.
  Document copy = doc->subtree(doc->root());
  set_paragraph_id(copy, copy.root(), key);
  const NodeId added = then_added.root();
  copy.check_import(then_added, {&added, 1}, copy.root(), 0);
}

void check_key_can_be_added(const Roots& roots, std::string_view subject) {
  if (roots.has(Kind::ids)) throw Error::invalid("{} has incomplete paragraph/durable-ID linkage", subject);
}

std::optional<NodeId> extended_record(Roots& roots, const Comment& comment) {
  if (!roots.has(Kind::extended)) return std::nullopt;
  return roots.record(Kind::extended, "paraId", linkage_key(roots, comment));
}

std::optional<NodeId> id_record(Roots& roots, std::string_view key, std::string_view subject) {
  const std::optional<NodeId> record = roots.record(Kind::ids, "paraId", key);
  if (!record && roots.has(Kind::ids)) throw Error::invalid("{} has no durable-ID mapping", subject);
  return record;
}

std::string durable_id(const Roots& roots, std::optional<NodeId> record) {
  return record ? roots.attribute(Kind::ids, *record, "durableId").value_or("") : "";
}

std::optional<NodeId> extensible_record(Roots& roots, std::string_view durable, std::string_view subject) {
  const std::optional<NodeId> record = roots.record(Kind::extensible, "durableId", durable);
  if (!record && roots.has(Kind::extensible)) {
    throw Error::invalid("{} has no extensible metadata record", subject);
  }
  return record;
}

std::optional<Comment> parent_of(Roots& roots, const Comment& comment) {
  const std::optional<NodeId> record = extended_record(roots, comment);
  if (!record) return std::nullopt;
  const std::optional<std::string> key = roots.attribute(Kind::extended, *record, "paraIdParent");
  if (!key) return std::nullopt;
  const std::optional<NodeId> parent = roots.key_owner(*key, "parent paragraph ID");
  if (!parent) throw Error::invalid("Comment parent paragraph does not exist");
  return Comment{comment.package, roots[Kind::comments], *parent};
}

}  // namespace tavix::comments
