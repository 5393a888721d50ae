#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "choices.hpp"
#include "package/package.hpp"
#include "text/story.hpp"

namespace tavix::fuzz {

inline constexpr std::string_view date = "2026-01-02T03:04:05Z";

/// What one step works on. Its functions make the step's choices, and throw `Error` when there is none to
/// make.
struct Trial {
  /// Mostly that of the main part; else any story, cell or paragraph.
  text::Story some_story();

  /// Mostly a short one, which has a chance of lying in one paragraph.
  text::Range some_range(const text::Story& story);

  /// A Word element of that name in the story.
  NodeId some(const text::Story& story, std::string_view local);

  const Package& original;  ///< As it was before the first step. It never changes.
  const Package& package;
  Choices choices;
};

/// One use of the library with the laws that it must keep. A refusal that it lets out has changed no text.
struct Step {
  std::string_view name;
  void (*run)(Trial&);
};

/// Text, tracked changes, import and comparison.
std::span<const Step> editing_steps();

/// Comments, footnotes, links, tables, definitions and analysis.
std::span<const Step> feature_steps();

text::Story main_story(const Package& package);

/// Prints the main part of a package when TAVIX_FUZZ_TRACE is set.
void trace(std::string_view caption, const Package& package);

/// The text of a story in a view.
std::string shown(const text::Story& story, text::View view = text::View::current);

/// The text of a story's paragraphs, without the rows of other blocks, such as a marker between paragraphs.
std::string paragraph_text(const text::Story& story);

/// Disregards object characters: a field shows one while its result is empty, so they come and go with edits.
void require_same_text(const std::string& actual, const std::string& expected, std::string_view law);

/// Requires that `after` has no validation issue unless `before` has one.
void require_still_valid(const Package& before, const Package& after);

}  // namespace tavix::fuzz
