#include "revisions/formatting.hpp"

#include "revisions/properties.hpp"
#include "schema/order.hpp"
#include "text/checks.hpp"
#include "text/revision_markup.hpp"
#include "text/word.hpp"
#include "xml/parser.hpp"

namespace tavix::revisions {
namespace {

/// The local names that go with one kind of target.
struct Names {
  std::string_view properties;
  std::string_view change;
};

Names check_target(const Document& doc, NodeId story, NodeId target) {
  const std::string_view local = text::name(doc, target);
  if (local != "r" && local != "p") throw Error::invalid("Formatting target requires a run or paragraph");
  text::inside(doc, story, target);

  const std::optional<NodeId> paragraph = local == "p" ? target : doc.parent(target);
  if (!paragraph || text::name(doc, *paragraph) != "p") {
    throw Error::unsupported("Formatting requires an ordinary paragraph");
  }
  text::context(doc, *paragraph);
  return local == "p" ? Names{"pPr", "pPrChange"} : Names{"rPr", "rPrChange"};
}

void check_new_properties(const Document& properties, std::string_view local) {
  if (text::name(properties, properties.root()) != local) {
    throw Error::invalid("Expected w:{} properties", local);
  }
  if (!retained_properties(properties, properties.root()).empty()) {
    throw Error::invalid(
        "Supply paragraph base properties only; paragraph-mark and section properties are retained");
  }
}

/// What a rejection is to bring back.
Document snapshot(const Document& doc, std::optional<NodeId> current, std::string_view local) {
  if (!current) return text::word_document(local);
  Document copy = doc.subtree(*current);
  copy.remove_all(retained_properties(copy, copy.root()));
  return copy;
}

}  // namespace

NodeId format(Document& doc, NodeId story, NodeId target, const Document& properties, Metadata& metadata) {
  const Names names = check_target(doc, story, target);
  check_new_properties(properties, names.properties);
  const std::optional<NodeId> current = text::unique_child(doc, target, names.properties);
  if (text::holds_revision(properties, properties.root()) ||
      (current && text::holds_revision(doc, *current))) {
    throw_nested_history();
  }

  // Drafted apart, so that a refusal changes nothing, and in a copy of the target, which gives it its type.
  Document draft = text::shell(doc, target);
  const NodeId drafted = draft.import(properties, draft.root());
  if (current) {
    for (const NodeId retained : retained_properties(doc, *current)) draft.import(doc, retained, drafted);
  }
  const Document change = metadata.element(names.change, snapshot(doc, current, names.properties));
  draft.import_at(change, drafted, schema::insertion_position(draft, drafted, ns::w, names.change));

  const NodeId placed = doc.import_at(draft, drafted, target, current ? doc.position(*current).index : 0);
  if (current) doc.remove(*current);
  return *text::child(doc, placed, names.change);
}

NodeId format_xml(const text::Story& story, NodeId target, ByteView properties, std::string_view author,
                  std::optional<std::string_view> date) {
  const Document parsed = xml::parse(properties);
  return story.xml.edit([&](Document& doc) {
    Metadata metadata(doc, author, date);
    return format(doc, story.element, target, parsed, metadata);
  });
}

}  // namespace tavix::revisions
