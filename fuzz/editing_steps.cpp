#include <algorithm>
#include <array>
#include <string>

#include "appearance.hpp"
#include "compare/compare.hpp"
#include "importing/import_content.hpp"
#include "laws.hpp"
#include "mutation.hpp"
#include "platform/containers.hpp"
#include "platform/unicode.hpp"
#include "revisions/formatting.hpp"
#include "revisions/inspection.hpp"
#include "revisions/replacement.hpp"
#include "revisions/resolution.hpp"
#include "text/paragraph_edits.hpp"
#include "text/word.hpp"
#include "trial.hpp"

namespace tavix::fuzz {
namespace {

using revisions::Verdict;
using text::Range;
using text::Story;
using text::View;

/// The text of the range's story, were the range replaced.
std::string spliced(const Range& range, std::string_view new_text) {
  const std::string old = shown(range.story);
  return fmt::format("{}{}{}", unicode::slice(old, 0, range.start), new_text,
                     unicode::slice(old, range.end, old.size()));
}

/// A paragraph that is split is no longer the whole of its text, so it is given no line breaks.
std::string some_replacement(const Story& story, Choices& choices) {
  std::string new_text = some_text(choices);
  if (text::name(*story.xml.read(), story.element) == "p") std::erase(new_text, '\n');
  return new_text;
}

Verdict some_verdict(Choices& choices) { return choices.pick({Verdict::accept, Verdict::reject}); }

void read(Trial& trial) {
  Story story = trial.some_story();
  story.view = trial.choices.pick({View::current, View::original});
  const Range range = trial.some_range(story);
  const std::string text = range.text();
  require_equal(text, unicode::slice(story.text(), range.start, range.end), "a range shows its slice");
  if (!text.empty()) {
    const std::optional<Range> found = story.find(text, static_cast<std::int64_t>(range.start));
    expect(found && found->start == range.start, "text is found where it stands");
  }
  attempt([&] { range.paragraph_id(); });
  story.position(trial.some(story, trial.choices.pick({"bookmarkEnd", "commentReference"})));
}

void replace(Trial& trial) {
  const Range range = trial.some_range(trial.some_story());
  const std::string new_text = some_replacement(range.story, trial.choices);
  const std::string expected = spliced(range, new_text);
  range.replace(new_text);
  require_same_text(shown(range.story), expected, "a replacement gives the spliced text");
}

void replace_tracked(Trial& trial) {
  const Range range = trial.some_range(trial.some_story());
  const std::string new_text = some_replacement(range.story, trial.choices);
  const std::string expected = spliced(range, new_text);
  const std::string original = shown(range.story, View::original);
  revisions::replace(range.story, range, new_text, "Ann", date);
  require_same_text(shown(range.story), expected, "a tracked replacement gives the spliced text");
  require_same_text(shown(range.story, View::original), original, "a tracked replacement keeps the original");
}

void split(Trial& trial) {
  const Story story = trial.some_story();
  const Range place = trial.some_range({story.xml, trial.some(story, "p"), View::current});
  const std::string expected = spliced(place.story.range(place.start, place.start), "\n");
  const auto [first, second] = text::split(story.xml, place.story.element, place.start);
  require_same_text(shown({story.xml, first}) + '\n' + shown({story.xml, second}), expected,
                    "a split paragraph keeps its text");
}

void join(Trial& trial) {
  const Story story = trial.some_story();
  const NodeId first = trial.some(story, "p");
  const NodeId second = text::next_element(*story.xml.read(), first).value_or(first);
  const std::string expected = shown({story.xml, first}) + shown({story.xml, second});
  text::join_pair(story.xml, first, second);
  require_same_text(shown({story.xml, second}), expected, "joined paragraphs keep their text");
}

void format_tracked(Trial& trial) {
  const Story story = trial.some_story();
  const std::string_view kind = trial.choices.pick({"p", "r"});
  const std::string properties =
      fmt::format(R"(<{0}Pr xmlns="{1}"><{2}/></{0}Pr>)", kind, ns::w, kind == "p" ? "keepNext" : "b");
  const std::string before = shown(story);
  const NodeId change = revisions::format_xml(story, trial.some(story, kind), properties, "Ann", date);
  require_equal(shown(story), before, "formatting keeps the text");
  must_succeed("a new property change can be read", [&] { return revisions::properties(story.xml, change); });
}

void resolve_one(Trial& trial) {
  const Story story = trial.some_story();
  const NodeId revision = trial.choices.pick(revisions::ids(story));
  attempt([&] { revisions::info(story.xml, revision); });
  attempt([&] { revisions::properties(story.xml, revision); });
  revisions::apply(story.xml, revision, some_verdict(trial.choices));
}

void resolve_all(Trial& trial) {
  const Story story = main_story(trial.package);
  const Verdict verdict = some_verdict(trial.choices);
  const std::string expected = shown(story, verdict == Verdict::accept ? View::current : View::original);
  revisions::apply_all(story, verdict);
  require_same_text(shown(story), expected, "resolving all gives the text of a view");
  expect(revisions::ids(story).empty(), "resolving all leaves no revision");
}

void import(Trial& trial) {
  const Story source = main_story(trial.original);
  std::vector<importing::Block> blocks;
  do {
    blocks.push_back({source.xml, trial.some(source, trial.choices.pick({"p", "p", "tbl"}))});
  } while (trial.choices.one_in(2));

  const Package destination = trial.choices.one_in(4) ? Package::new_() : trial.package;
  const Story story = main_story(destination);
  const NodeId parent = trial.some(story, trial.choices.pick({"body", "body", "tc"}));
  const std::vector<NodeId> copies =
      importing::import_content(trial.original, blocks, destination, story.xml, parent, std::nullopt);
  for (std::size_t at = 0; at < blocks.size(); ++at) {
    require_equal(shown({story.xml, copies.at(at)}), shown({source.xml, blocks[at].id}),
                  "an imported block keeps its text");
  }
}

void require_resolves_to(const Bytes& redline, Verdict verdict, const Package& expected) {
  const Story resolved = must_succeed("the changes of a comparison can be resolved", [&] {
    Story story = main_story(Package::from_bytes(redline.view()));
    revisions::apply_all(story, verdict);
    return story;
  });
  const std::string_view law = verdict == Verdict::accept ? "a comparison accepts to the revised"
                                                          : "a comparison rejects to the original";
  require_same_text(paragraph_text(resolved), paragraph_text(main_story(expected)), law);
  const auto [actual, wanted] = std::pair(appearance(resolved), appearance(main_story(expected)));
  if (actual && wanted) require_equal(*actual, *wanted, law);
}

void check_comparison(const Package& original, const Package& revised) {
  trace("Original", original);
  trace("Revised", revised);
  const Package result = compare::compare(original, revised, "Ann", date);
  trace("Result", result);
  const Bytes redline = must_succeed("a comparison saves", [&] { return result.to_bytes(); });
  require_resolves_to(redline, Verdict::accept, revised);
  require_resolves_to(redline, Verdict::reject, original);
}

void compare_with_original(Trial& trial) { check_comparison(trial.original, trial.package); }

Package copy_of(const Package& package) { return Package::from_bytes(package.to_bytes().view()); }

/// Compares, both ways round, with a copy whose body `vary(Trial&)` has changed.
template <class Vary>
void compare_with_copy(Trial& trial, Vary vary) {
  const Package variant = copy_of(trial.package);
  Trial edits{trial.original, variant, Choices(trial.choices.any())};
  vary(edits);
  const Package saved = copy_of(variant);
  attempt([&] { check_comparison(trial.package, saved); });
  check_comparison(saved, trial.package);
}

void compare_with_variant(Trial& trial) {
  compare_with_copy(trial, [](Trial& edits) {
    const Story story = main_story(edits.package);
    do {
      const NodeId scope = edits.some(story, edits.choices.pick({"body", "p"}));
      attempt([&] { story.xml.edit([&](Document& doc) { mutate(doc, scope, edits.choices); }); });
      if (edits.choices.one_in(2))
        attempt([&] { edits.some_range(story).replace(some_text(edits.choices)); });
    } while (!edits.choices.one_in(3));
  });
}

/// Many small changes close together, since a paragraph with many is compared in slices.
void compare_with_rewording(Trial& trial) {
  compare_with_copy(trial, [](Trial& edits) {
    const Story story = main_story(edits.package);
    std::size_t start = edits.some_range(story).start / 2;
    for (int count = 0; count < 40; ++count) {
      start += 2 + edits.choices.up_to(4);
      const std::string_view word = edits.choices.one_in(30) ? "\n" : edits.choices.pick({"x", "", "y z"});
      attempt([&] { story.range(start, start + 1).replace(word); });
    }
  });
}

}  // namespace

std::span<const Step> editing_steps() {
  static constexpr auto steps = std::to_array<Step>({
      {"read", read},
      {"replace", replace},
      {"replace tracked", replace_tracked},
      {"split", split},
      {"join", join},
      {"format tracked", format_tracked},
      {"resolve one", resolve_one},
      {"resolve all", resolve_all},
      {"import", import},
      {"compare with the original", compare_with_original},
      {"compare with a variant", compare_with_variant},
      {"compare with a rewording", compare_with_rewording},
  });
  return steps;
}

}  // namespace tavix::fuzz
