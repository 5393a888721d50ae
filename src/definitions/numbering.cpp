#include "definitions/numbering.hpp"

#include "definitions/markup.hpp"
#include "definitions/numbering_index.hpp"
#include "definitions/parts.hpp"
#include "schema/order.hpp"
#include "text/word.hpp"

namespace tavix::definitions {
namespace {

NodeId definition_id(const Document& doc, NodeId num) {
  const std::optional<NodeId> reference = text::unique_child(doc, num, "abstractNumId");
  if (!reference) throw Error::invalid("Numbering instance has no abstractNumId");
  const std::optional<NodeId> definition =
      find_list(doc, NumberingIndex::Field::abstract_num_id, number(doc, *reference, "val"));
  if (!definition) throw Error::invalid("Abstract numbering definition does not exist");
  return *definition;
}

std::optional<NodeId> find_override(const Document& doc, NodeId num, std::int64_t level) {
  return find_id(doc, num, "lvlOverride", "ilvl", level);
}

/// Throws unless the instance overrides `level` in full or its definition has it.
void check_defined_level(const Document& doc, NodeId num, std::int64_t level) {
  check_range("level", level, max_levels - 1);
  const std::optional<NodeId> level_override = find_override(doc, num, level);
  if (level_override && text::unique_child(doc, *level_override, "lvl")) return;

  const NodeId definition = definition_id(doc, num);
  if (find_id(doc, definition, "lvl", "ilvl", level)) return;
  if (text::unique_child(doc, definition, "numStyleLink")) {
    throw Error::unsupported("Linked numbering styles are not resolved");
  }
  throw Error::invalid("Level is not defined by this numbering instance");
}

/// The id by which paragraphs refer to the instance, once it is known to define `level`.
std::int64_t usable_id(const Document& doc, NodeId num, std::int64_t level) {
  check_defined_level(doc, num, level);
  return number(doc, num, "numId");
}

/// Throws unless `id` is a paragraph in which it is plain where its numbering stands.
void check_list_item(const Document& doc, NodeId id) {
  if (!doc.is(id, ns::w, "p")) throw Error::invalid("Numbering requires a paragraph");
  const std::optional<NodeId> properties = text::unique_child(doc, id, "pPr");
  if (const auto numbering = properties ? text::unique_child(doc, *properties, "numPr") : std::nullopt) {
    text::unique_child(doc, *numbering, "ilvl");
    text::unique_child(doc, *numbering, "numId");
  }
}

/// The next free value of an attribute that identifies instances.
std::int64_t next_instance_id(const Document& doc, NumberingIndex::Field field) {
  return next_list_id(doc, field, 1);
}

/// Adds a copy of an instance, with identifiers of its own.
NodeId duplicate(Document& doc, NodeId num) {
  const std::int64_t id = next_instance_id(doc, NumberingIndex::Field::num_id);
  std::optional<std::int64_t> durable_id;
  if (text::word_attribute(doc, num, "durableId")) {
    durable_id = next_instance_id(doc, NumberingIndex::Field::durable_id);
  }

  const NodeId copy = schema::insert_in_order(
      doc, doc.root(), ns::w, "num", [&](std::size_t index) { return doc.copy(num, doc.root(), index); });
  set_word_attribute(doc, copy, "numId", id);
  if (durable_id) set_word_attribute(doc, copy, "durableId", *durable_id);
  return copy;
}

NodeId ensure_override(Document& doc, NodeId num, std::int64_t level) {
  if (const std::optional<NodeId> existing = find_override(doc, num, level)) return *existing;
  const NodeId added = insert(doc, num, "lvlOverride");
  set_word_attribute(doc, added, "ilvl", level);
  return added;
}

/// Inserts `definition` and an instance of it, which it returns.
NodeId add_list(Document& doc, Document& definition) {
  const std::int64_t abstract_id = next_list_id(doc, NumberingIndex::Field::abstract_num_id, 0);
  const std::int64_t instance_id = next_instance_id(doc, NumberingIndex::Field::num_id);
  set_word_attribute(definition, definition.root(), "abstractNumId", abstract_id);
  insert_copy(doc, doc.root(), definition);

  const NodeId num = insert(doc, doc.root(), "num");
  set_word_attribute(doc, num, "numId", instance_id);
  append_value(doc, num, "abstractNumId", abstract_id);
  return num;
}

}  // namespace

std::int64_t NumberingInstance::id() const { return number(*xml.read(), node_id, "numId"); }

NodeId NumberingInstance::definition() const { return definition_id(*xml.read(), node_id); }

void NumberingInstance::apply(const Xml& tree, NodeId paragraph, std::int64_t level) const {
  package.owner(tree);
  const std::int64_t instance_id = usable_id(*xml.read(), node_id, level);
  tree.edit([&](Document& doc) {
    check_list_item(doc, paragraph);
    const NodeId numbering = ensure(doc, ensure(doc, paragraph, "pPr"), "numPr");
    set_value(doc, numbering, "ilvl", level);
    set_value(doc, numbering, "numId", instance_id);
  });
}

NumberingInstance NumberingInstance::restart(std::int64_t start, std::int64_t level) const {
  check_range("start", start);
  const NodeId restarted = xml.edit([&](Document& doc) {
    check_defined_level(doc, node_id, level);
    if (const std::optional<NodeId> existing = find_override(doc, node_id, level)) {
      text::unique_child(doc, *existing, "startOverride");  // Refuses several before anything is copied.
    }
    const NodeId copy = duplicate(doc, node_id);
    set_value(doc, ensure_override(doc, copy, level), "startOverride", start);
    return copy;
  });
  return {package, xml, restarted};
}

NumberingInstance numbering_add(const Package& package, const std::vector<Level>& levels) {
  Document definition = abstract_numbering(levels);
  const Xml part = ensure_part_xml(package, numbering_part);
  return {package, part, part.edit([&](Document& doc) { return add_list(doc, definition); })};
}

NumberingInstance numbering_get(const Package& package, std::int64_t ident) {
  if (const std::optional<Xml> part = part_xml(package, numbering_part)) {
    const xml::XmlRead doc = part->read();
    if (const auto num = find_list(*doc, NumberingIndex::Field::num_id, ident)) return {package, *part, *num};
  }
  throw Error::missing("{}", ident);
}

std::vector<NumberingInstance> numbering_items(const Package& package) {
  return handles_in<NumberingInstance>(package, numbering_part, "num");
}

}  // namespace tavix::definitions
