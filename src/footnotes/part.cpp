#include "footnotes/part.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <ranges>

#include "definitions/parts.hpp"
#include "footnotes/markup.hpp"
#include "footnotes/note_index.hpp"
#include "platform/containers.hpp"
#include "text/word.hpp"

namespace tavix::footnotes {
namespace {

/// Also the kind of a note that names none.
constexpr std::string_view regular = "normal";

struct Separator {
  std::string_view kind;
  std::int64_t customary_number;
};

constexpr auto separators = std::to_array<Separator>({{"separator", -1}, {"continuationSeparator", 0}});

std::string_view kind_of(const Document& doc, NodeId note) {
  return doc.attribute(note, ns::w, "type").value_or(regular);
}

/// What new notes must take into account of those that a part has.
struct Survey {
  std::vector<std::string_view> missing_kinds =
      to_vector(separators | std::views::transform(&Separator::kind));
  std::vector<std::int64_t> numbers;

  std::int64_t draw_number() {
    const std::int64_t largest = numbers.empty() ? 0 : std::max<std::int64_t>(std::ranges::max(numbers), 0);
    if (largest == std::numeric_limits<std::int64_t>::max()) throw Error::invalid("No available footnote ID");
    return numbers.emplace_back(largest + 1);
  }
};

Survey survey_of(const std::optional<Xml>& part) {
  Survey survey;
  if (!part) return survey;
  const NoteSurvey notes = survey_notes(*part->read());
  std::erase_if(survey.missing_kinds, [&](std::string_view kind) {
    return kind == "separator" ? notes.has_separator : notes.has_continuation_separator;
  });
  // The numbers that drawing and the separators' customary numbers look at.
  if (notes.largest) survey.numbers.push_back(*notes.largest);
  if (notes.has_minus_one) survey.numbers.push_back(-1);
  if (notes.has_zero) survey.numbers.push_back(0);
  return survey;
}

void plan_separators(Survey& survey, definitions::Additions& additions) {
  for (const auto& [kind, customary] : separators) {
    if (!contains(survey.missing_kinds, kind)) continue;
    const std::int64_t number = contains(survey.numbers, customary) ? survey.draw_number() : customary;
    additions.plan(part_type, separator_note(kind, number));
  }
}

}  // namespace

std::optional<Xml> find_part(PackageData& data) {
  std::optional<Xml> part = definitions::part_xml(data, part_type);
  if (part) {
    Survey survey = survey_of(part);
    definitions::Additions additions(data);
    plan_separators(survey, additions);
    additions.write();
  }
  return part;
}

std::int64_t plan_part(PackageData& data, definitions::Additions& additions) {
  Survey survey = survey_of(definitions::part_xml(data, part_type));
  plan_separators(survey, additions);
  return survey.draw_number();
}

std::vector<NodeId> regular_notes(const Document& doc) {
  std::vector<NodeId> notes = text::children_named(doc, doc.root(), "footnote");
  std::erase_if(notes, [&](NodeId note) { return kind_of(doc, note) != regular; });
  return notes;
}

}  // namespace tavix::footnotes
