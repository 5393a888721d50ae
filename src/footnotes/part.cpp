#include "footnotes/part.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "definitions/markup.hpp"
#include "definitions/parts.hpp"
#include "footnotes/markup.hpp"
#include "platform/containers.hpp"
#include "schema/order.hpp"
#include "text/word.hpp"

namespace tavix::footnotes {
namespace {

constexpr std::string_view part_type = "FootnotesPart";

struct Separator {
  std::string_view kind;
  std::int64_t customary_number;
};

constexpr auto separators = std::to_array<Separator>({{"separator", -1}, {"continuationSeparator", 0}});

std::vector<NodeId> notes(const Document& doc) { return text::children_named(doc, doc.root(), "footnote"); }

bool is_of_kind(const Document& doc, NodeId id, std::string_view kind) {
  return doc.is(id, ns::w, "footnote") && doc.attribute(id, ns::w, "type").value_or(regular) == kind;
}

bool has_kind(const Document& doc, std::string_view kind) {
  return std::ranges::any_of(doc.children(doc.root()), [&](NodeId id) { return is_of_kind(doc, id, kind); });
}

void add_separator(Document& doc, const Separator& separator) {
  const bool is_taken = std::ranges::any_of(
      notes(doc), [&](NodeId note) { return text::word_id(doc, note) == separator.customary_number; });
  const std::int64_t number = is_taken ? next_number(doc) : separator.customary_number;
  definitions::insert_copy(doc, doc.root(), separator_note(separator.kind, number));
}

/// Opens no transaction on a part that is complete, so that a signed package can be read.
void repair(const Xml& part) {
  for (const Separator& separator : separators) {
    if (has_kind(*part.read(), separator.kind)) continue;
    part.edit([&](Document& doc) { add_separator(doc, separator); });
  }
}

}  // namespace

std::optional<Xml> find_part(const Package& package) {
  std::optional<Xml> part = definitions::part_xml(package, part_type);
  if (part) repair(*part);
  return part;
}

Xml ensure_part(const Package& package) {
  Xml part = definitions::ensure_part_xml(package, part_type);
  repair(part);
  return part;
}

std::vector<NodeId> notes_of_kind(const Document& doc, std::string_view kind) {
  return to_vector(doc.children(doc.root()) |
                   std::views::filter([&](NodeId id) { return is_of_kind(doc, id, kind); }));
}

std::int64_t next_number(const Document& doc) {
  std::int64_t largest = 0;
  for (const NodeId note : notes(doc)) largest = std::max(largest, text::word_id(doc, note).value_or(0));
  if (largest == std::numeric_limits<std::int64_t>::max()) throw Error::invalid("No available footnote ID");
  return largest + 1;
}

void check_room_for_note(const Package& package) {
  if (const std::optional<Xml> part = definitions::part_xml(package, part_type)) {
    const xml::XmlRead doc = part->read();
    next_number(*doc);
    schema::check_placeable(*doc, doc->root(), ns::w, "footnote");
  }
}

}  // namespace tavix::footnotes
