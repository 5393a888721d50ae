#include "footnotes/footnotes.hpp"

#include <algorithm>

#include "definitions/markup.hpp"
#include "footnotes/markup.hpp"
#include "footnotes/part.hpp"
#include "footnotes/styles.hpp"
#include "package_schema/stories.hpp"
#include "platform/unicode.hpp"
#include "text/isolate.hpp"
#include "text/word.hpp"

namespace tavix::footnotes {
namespace {

bool is_spent_run(const Document& doc, NodeId id) {
  return doc.is(id, ns::w, "r") &&
         std::ranges::all_of(doc.children(id), [&](NodeId child) { return doc.is(child, ns::w, "rPr"); });
}

/// Removes the references to a note, and the runs that held nothing else. Returns the number of references.
std::size_t remove_references(Document& doc, std::int64_t number) {
  std::vector<NodeId> references;
  std::vector<NodeId> runs;
  for (const NodeId id : doc.descendants(doc.root())) {
    if (!doc.is(id, ns::w, "footnoteReference") || text::word_id(doc, id) != number) continue;
    references.push_back(id);
    runs.push_back(doc.parent(id).value_or(id));
  }
  doc.remove_all(references);
  std::erase_if(runs, [&](NodeId run) { return !is_spent_run(doc, run); });
  doc.remove_all(runs);
  return references.size();
}

}  // namespace

std::int64_t Footnote::id() const {
  const std::optional<std::int64_t> number = text::word_id(*xml.read(), node_id);
  if (!number) throw Error::invalid("Invalid footnote ID");
  return *number;
}

std::string Footnote::text() const {
  return std::string(unicode::trimmed_start(text::Story::new_native(xml, node_id).text_native()));
}

Xml Footnote::reference() const { return Xml::from_document(reference_run(id())); }

std::size_t Footnote::delete_() const {
  const std::int64_t number = id();
  std::size_t removed = 0;
  for (const std::string& uri : package.lock(package_schema::story_parts)) {
    removed += package.xml(uri).edit([&](Document& doc) { return remove_references(doc, number); });
  }
  xml.edit([&](Document& doc) { doc.remove(node_id); });
  return removed;
}

std::vector<Footnote> Footnotes::items() const {
  std::vector<Footnote> handles;
  if (const std::optional<Xml> part = find_part(package)) {
    const std::vector<NodeId> notes = notes_of_kind(*part->read(), regular);
    for (const NodeId note : notes) handles.push_back({package, *part, note});
  }
  return handles;
}

Footnote Footnotes::get(std::int64_t ident) const {
  for (const Footnote& note : items()) {
    if (text::word_id(*note.xml.read(), note.node_id) == ident) return note;
  }
  throw Error::missing("No footnote with id {}", ident);
}

Footnote Footnotes::create(const std::vector<Bytes>& blocks) const {
  Document note = regular_note(blocks);
  check_room_for_note(package);
  ensure_styles(package);
  const Xml part = ensure_part(package);
  const NodeId element = part.edit([&](Document& doc) {
    definitions::set_word_attribute(note, note.root(), "id", next_number(doc));
    return definitions::insert_copy(doc, doc.root(), note);
  });
  return {package, part, element};
}

Footnote Footnotes::add(const text::Range& span, const std::vector<Bytes>& blocks) const {
  span.check();
  span.story.check_writable();
  if (!span.story.xml.same_state(package.main_xml())) {
    throw Error::invalid("Footnote references belong in the main document story");
  }
  const text::Selection selection = span.checked_selection();

  Footnote note = create(blocks);
  const Document run = reference_run(note.id());
  span.edit([&](Document& doc) {
    const text::Isolated isolated = text::isolate(doc, selection);
    doc.import_at(run, run.root(), isolated.paragraph, isolated.after_runs(doc));
  });
  return note;
}

}  // namespace tavix::footnotes
