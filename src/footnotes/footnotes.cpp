#include "footnotes/footnotes.hpp"

#include <algorithm>

#include "footnotes/markup.hpp"
#include "footnotes/note_index.hpp"
#include "footnotes/part.hpp"
#include "footnotes/styles.hpp"
#include "package_schema/stories.hpp"
#include "platform/unicode.hpp"
#include "text/isolate.hpp"
#include "text/word.hpp"
#include "text/word_ids.hpp"

namespace tavix::footnotes {
namespace {

/// A run of text or of an equation, with nothing left but its formatting.
bool is_spent_run(const Document& doc, NodeId id) {
  return doc.element(id).name.local() == "r" &&
         std::ranges::all_of(doc.children(id), [&](NodeId child) { return doc.is(child, ns::w, "rPr"); });
}

/// Removes the references to a note, and the runs that held nothing else. Returns the number of references.
std::size_t remove_references(Document& doc, std::int64_t number) {
  std::vector<NodeId> references;
  text::with_word_ids(
      doc, [&](const text::WordIds& ids) { references = ids.numbered("footnoteReference", number); });
  std::vector<NodeId> runs;
  runs.reserve(references.size());
  for (const NodeId id : references) runs.push_back(doc.parent(id).value_or(id));
  doc.remove_all(references);
  std::erase_if(runs, [&](NodeId run) { return doc.find(run) == nullptr || !is_spent_run(doc, run); });
  doc.remove_all(runs);
  return references.size();
}

/// Plans a note, last of all that it needs, and returns its number.
std::int64_t plan_note(PackageData& data, definitions::Additions& additions, std::span<const Bytes> blocks) {
  const std::vector<Document> parsed = parse_blocks(blocks);
  plan_styles(data, additions);
  const std::int64_t number = plan_part(data, additions);
  additions.plan(part_type, regular_note(number, parsed));
  return number;
}

Footnote write_note(const Package& package, definitions::Additions& additions) {
  const auto [part, note] = additions.write().back();
  return {package, part, note};
}

void insert_reference(Document& doc, const text::Selection& selection, std::int64_t number) {
  const text::Isolated isolated = text::isolate(doc, selection);
  const Document run = reference_run(number);
  doc.import_at(run, isolated.paragraph, isolated.after_runs(doc));
}

}  // namespace

std::int64_t Footnote::id() const { return text::required_id(*xml.read(), node_id, "footnote"); }

std::string Footnote::text() const {
  return std::string(unicode::trimmed_start(text::Story::of(xml, node_id).text()));
}

Xml Footnote::reference() const { return Xml::from_document(reference_run(id())); }

std::size_t Footnote::delete_() const {
  const std::int64_t number = id();
  return package.lock([&](PackageData& data) {
    std::size_t removed = 0;
    for (const std::string& uri : package_schema::story_parts(data)) {
      removed += data.load_xml(uri).edit([&](Document& doc) { return remove_references(doc, number); });
    }
    xml.edit([&](Document& doc) { doc.remove(node_id); });
    return removed;
  });
}

std::vector<Footnote> Footnotes::items() const {
  std::vector<Footnote> handles;
  if (const std::optional<Xml> part = package.lock(find_part)) {
    const std::vector<NodeId> notes = regular_notes(*part->read());
    for (const NodeId note : notes) handles.push_back({package, *part, note});
  }
  return handles;
}

Footnote Footnotes::get(std::int64_t ident) const {
  if (const std::optional<Xml> part = package.lock(find_part)) {
    if (const std::optional<NodeId> note = regular_note_numbered(*part->read(), ident)) {
      return {package, *part, *note};
    }
  }
  throw Error::missing("No footnote with id {}", ident);
}

Footnote Footnotes::create(const std::vector<Bytes>& blocks) const {
  return package.lock([&](PackageData& data) {
    definitions::Additions additions(data);
    plan_note(data, additions, blocks);
    return write_note(package, additions);
  });
}

Footnote Footnotes::add(const text::Range& span, const std::vector<Bytes>& blocks) const {
  span.check();
  span.story.check_writable();
  if (!span.story.xml.same_state(package.main_xml())) {
    throw Error::invalid("Footnote references belong in the main document story");
  }
  const text::Selection selection = span.checked_selection();

  return package.lock([&](PackageData& data) {
    definitions::Additions additions(data);
    const std::int64_t number = plan_note(data, additions, blocks);
    // The text is edited first, since only under its lock is it known that no other thread has changed it,
    // and the part is created once the reference is in, so that a refusal of the reference changes nothing.
    span.edit([&](Document& doc) {
      insert_reference(doc, selection, number);
      additions.create_parts();
    });
    return write_note(package, additions);
  });
}

}  // namespace tavix::footnotes
