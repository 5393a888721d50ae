#include "footnotes/note_index.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/containers.hpp"
#include "platform/error.hpp"
#include "platform/number_set.hpp"
#include "text/word.hpp"
#include "xml/cache.hpp"
#include "xml/records.hpp"

namespace tavix::footnotes {
namespace {

struct Filed {
  std::string kind;
  std::optional<std::int64_t> number;

  bool operator==(const Filed&) const = default;
};

/// Notes are the `w:footnote` children of the document element; a change anywhere below one refiles it.
class NoteIndex {
 public:
  explicit NoteIndex(const Document& doc) : records_(doc) {
    for (const NodeId child : doc.children(doc.root())) file(doc, child);
  }

  bool catch_up(const Document& doc, std::span<const NodeId> touched) {
    return records_.catch_up(
        doc, touched, [&](NodeId gone) { unfile(gone); }, [](NodeId) {},
        [&](NodeId note) { file(doc, note); });
  }

  std::size_t size() const noexcept { return filed_.size(); }

  bool operator==(const NoteIndex& other) const {
    return filed_ == other.filed_ && kinds_ == other.kinds_ && numbers_ == other.numbers_ &&
           xml::same_filing(regular_, other.regular_);
  }

  std::size_t of_kind(std::string_view kind) const {
    const std::size_t* count = find_value(kinds_, kind);
    return count == nullptr ? 0 : *count;
  }
  const NumberSet& numbers() const noexcept { return numbers_; }
  std::vector<NodeId> regular(std::int64_t number) const {
    const std::vector<NodeId>* found = find_value(regular_, number);
    return found == nullptr ? std::vector<NodeId>() : *found;
  }

 private:
  void file(const Document& doc, NodeId child);
  void unfile(NodeId child);

  xml::Records records_;
  std::unordered_map<NodeId, Filed> filed_;
  std::map<std::string, std::size_t, std::less<>> kinds_;
  NumberSet numbers_;
  std::map<std::int64_t, std::vector<NodeId>> regular_;
};

constexpr std::string_view regular_kind = "normal";

void NoteIndex::file(const Document& doc, NodeId child) {
  unfile(child);
  if (!doc.is(child, ns::w, "footnote")) return;
  Filed filing{std::string(doc.attribute(child, ns::w, "type").value_or(regular_kind)),
               text::word_id(doc, child)};
  ++kinds_[filing.kind];
  if (filing.number) {
    numbers_.insert(*filing.number);
    if (filing.kind == regular_kind) regular_[*filing.number].push_back(child);
  }
  filed_.emplace(child, std::move(filing));
}

void NoteIndex::unfile(NodeId child) {
  const auto found = filed_.find(child);
  if (found == filed_.end()) return;
  const Filed& filing = found->second;
  const auto count = kinds_.find(filing.kind);
  expect(count != kinds_.end(), "A note is unfiled from the kind under which it was counted");
  if (--count->second == 0) kinds_.erase(count);
  if (filing.number) {
    numbers_.erase(*filing.number);
    if (filing.kind == regular_kind) {
      const auto notes = regular_.find(*filing.number);
      expect(notes != regular_.end(), "A note is unfiled from the number under which it was filed");
      std::erase(notes->second, child);
      if (notes->second.empty()) regular_.erase(notes);
    }
  }
  filed_.erase(found);
}

/// `use(index)`, or `walk(note, kind, number)` on each note in document order in its place while the tree is
/// asked only a few times.
template <class Walk, class Use>
auto with_notes(const Document& doc, Walk&& walk, Use&& use) {
  const auto walk_notes = [&] {
    for (const NodeId child : doc.children(doc.root())) {
      if (!doc.is(child, ns::w, "footnote")) continue;
      if (!walk(child, doc.attribute(child, ns::w, "type").value_or(regular_kind),
                text::word_id(doc, child))) {
        break;
      }
    }
  };
  return xml::walks_then_consult<NoteIndex>(doc, doc.children(doc.root()).size(), walk_notes,
                                            std::forward<Use>(use));
}

}  // namespace

NoteSurvey survey_notes(const Document& doc) {
  NoteSurvey survey;
  with_notes(
      doc,
      [&](NodeId /*note*/, std::string_view kind, std::optional<std::int64_t> number) {
        survey.has_separator = survey.has_separator || kind == "separator";
        survey.has_continuation_separator =
            survey.has_continuation_separator || kind == "continuationSeparator";
        if (number) {
          survey.largest = std::max(survey.largest.value_or(*number), *number);
          survey.has_minus_one = survey.has_minus_one || *number == -1;
          survey.has_zero = survey.has_zero || *number == 0;
        }
        return true;
      },
      [&](const NoteIndex& index) {
        survey = NoteSurvey{.has_separator = index.of_kind("separator") > 0,
                            .has_continuation_separator = index.of_kind("continuationSeparator") > 0,
                            .largest = index.numbers().largest(),
                            .has_minus_one = index.numbers().contains(-1),
                            .has_zero = index.numbers().contains(0)};
      });
  return survey;
}

std::optional<NodeId> regular_note_numbered(const Document& doc, std::int64_t number) {
  std::optional<NodeId> found;
  with_notes(
      doc,
      [&](NodeId note, std::string_view kind, std::optional<std::int64_t> read) {
        if (kind == regular_kind && read == number) found = note;
        return !found;
      },
      [&](const NoteIndex& index) {
        std::vector<NodeId> notes = index.regular(number);
        if (notes.empty()) return;
        xml::sort_records(doc, notes);
        found = notes.front();
      });
  return found;
}

}  // namespace tavix::footnotes
