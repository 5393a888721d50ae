#include <array>
#include <string>

#include "comments/comments.hpp"
#include "definitions/numbering.hpp"
#include "definitions/styles.hpp"
#include "footnotes/footnotes.hpp"
#include "laws.hpp"
#include "links/bookmarks.hpp"
#include "links/hyperlinks.hpp"
#include "mutation.hpp"
#include "package_schema/validate.hpp"
#include "properties/core_properties.hpp"
#include "properties/settings.hpp"
#include "schema/order.hpp"
#include "tables/table.hpp"
#include "trial.hpp"

namespace tavix::fuzz {
namespace {

using text::Range;
using text::Story;

/// Runs `mark`, which adds or removes markers around text.
template <class Mark>
void keeping_text(const Story& story, Mark mark) {
  const std::string before = paragraph_text(story);
  mark();
  require_same_text(paragraph_text(story), before, "markers leave the text as it was");
}

void add_comment(Trial& trial) {
  const Range span = trial.some_range(main_story(trial.package));
  const std::string subject = span.text();
  const std::string content = some_text(trial.choices);
  keeping_text(span.story, [&] {
    const comments::Comment comment = comments::Comments{trial.package}.add(span, content, "Ann", "A", date);
    require_equal(comment.text(), content, "a new comment has its text");
    attempt([&] { require_equal(comment.range().text(), subject, "a new comment is about its range"); });
  });
}

void use_comment(Trial& trial) {
  const comments::Comments all{trial.package};
  if (all.items().empty()) attempt([&] { add_comment(trial); });
  const comments::Comment comment = trial.choices.pick(all.items());
  keeping_text(main_story(trial.package), [&] {
    switch (trial.choices.up_to(5)) {
      case 0: comment.reply("Yes", "Bob", "B", date); break;
      case 1: comment.resolve(!comment.resolved()); break;
      case 2: comment.delete_(); break;
      case 3: comment.delete_thread(); break;
      case 4: all.get(comment.id()).range(); break;
      default: comment.replies(); comment.parent();
    }
  });
}

void add_footnote(Trial& trial) {
  const Range span = trial.some_range(main_story(trial.package));
  const Bytes paragraph(fmt::format(R"(<p xmlns="{}"/>)", ns::w));
  keeping_text(span.story, [&] { footnotes::Footnotes{trial.package}.add(span, {paragraph}); });
}

void use_footnote(Trial& trial) {
  const footnotes::Footnotes all{trial.package};
  if (all.items().empty()) attempt([&] { add_footnote(trial); });
  const footnotes::Footnote note = all.get(trial.choices.pick(all.items()).id());
  note.text();
  note.reference();
  note.delete_();
}

void use_bookmark(Trial& trial) {
  const links::Bookmarks all{trial.some_story()};
  keeping_text(all.story, [&] {
    if (trial.choices.one_in(2)) {
      const Range span = trial.some_range(all.story);
      const std::string subject = span.text();
      const links::Bookmark added = all.add(span, trial.choices.pick({"a", "b"}));
      attempt([&] { require_equal(added.text(), subject, "a new bookmark holds its range"); });
    } else {
      const links::Bookmark bookmark = trial.choices.pick(all.items());
      attempt([&] { bookmark.reference(std::nullopt, "\\h"); });
      bookmark.remove();
    }
  });
}

void use_hyperlink(Trial& trial) {
  const links::Hyperlinks all{trial.package, trial.some_story()};
  const std::string_view target = trial.choices.pick({"#a", "https://example.com/", "mailto:a@example.com"});
  keeping_text(all.story, [&] {
    const links::Hyperlink link = trial.choices.one_in(2) ? all.add(trial.some_range(all.story), target)
                                                          : trial.choices.pick(all.items());
    attempt([&] { link.text(); });
    if (trial.choices.one_in(2)) {
      attempt([&] { link.remove(); });
    } else if (attempt([&] { link.set_target(target); })) {
      require_equal(link.target().value_or(""), target, "a link has the target it was given");
    }
  });
}

void use_table(Trial& trial) {
  const Story story = trial.some_story();
  if (trial.choices.one_in(6)) {
    const NodeId parent = trial.some(story, trial.choices.pick({"body", "tc"}));
    tables::Table::add(story.xml, parent, {{"a", "b"}, {"c", "d"}}, {100, 200}, std::nullopt);
    return;
  }
  const auto table = tables::Table::existing(story.xml, trial.some(story, "tbl"));
  const std::size_t index = trial.choices.up_to(3);
  const std::int64_t signed_index = static_cast<std::int64_t>(index) - 1;
  switch (trial.choices.up_to(4)) {
    case 0: table.insert_row(index, std::nullopt); break;
    case 1: table.insert_column(index); break;
    case 2: table.delete_row(signed_index); break;
    case 3: table.delete_column(signed_index); break;
    default: table.cells(signed_index);
  }
}

void use_style(Trial& trial) {
  const Story story = trial.some_story();
  const definitions::Style style =
      trial.choices.one_in(3)
          ? definitions::style_add(trial.package, "New", {}, "paragraph", "Normal", {}, {})
          : trial.choices.pick(definitions::style_items(trial.package));
  attempt([&] { definitions::style_find(trial.package, style.name().value_or(""), style.kind()); });
  style.apply(story.xml, trial.some(story, trial.choices.pick({"p", "r", "tbl"})));
}

void use_numbering(Trial& trial) {
  const Story story = trial.some_story();
  const definitions::NumberingInstance list =
      trial.choices.one_in(3) ? definitions::numbering_add(trial.package, {{"decimal", {}, 1, {}, 360, {}}})
                              : trial.choices.pick(definitions::numbering_items(trial.package));
  const auto level = static_cast<std::int64_t>(trial.choices.up_to(1));
  attempt([&] { definitions::numbering_get(trial.package, list.id()).restart(5, level); });
  list.apply(story.xml, trial.some(story, "p"), level);
}

template <class Store>
void use_store(const Store& store, std::string_view name) {
  attempt([&] { store.set(name, "1"); });
  for (const std::string& key : store.keys()) attempt([&] { store.get(key); });
  store.remove(name);
}

void use_properties(Trial& trial) {
  if (trial.choices.one_in(2)) {
    use_store(properties::Properties{trial.package}, trial.choices.pick({"title", "modified"}));
  } else {
    use_store(properties::Settings{trial.package}, trial.choices.pick({"trackRevisions", "defaultTabStop"}));
  }
}

void reorder(Trial& trial) {
  const Story story = trial.some_story();
  story.xml.edit([&](Document& doc) {
    schema::reorder(doc, story.element, schema::Reach::subtree, schema::Unordered::skip);
  });
}

void validate(Trial& trial) {
  if (trial.choices.one_in(4)) package_schema::validate_package(trial.package, "Office2007");
  require_still_valid(trial.original, trial.package);
}

}  // namespace

std::span<const Step> feature_steps() {
  static constexpr auto steps = std::to_array<Step>({
      {"add a comment", add_comment},
      {"use a comment", use_comment},
      {"add a footnote", add_footnote},
      {"use a footnote", use_footnote},
      {"use a bookmark", use_bookmark},
      {"use a hyperlink", use_hyperlink},
      {"use a table", use_table},
      {"use a style", use_style},
      {"use numbering", use_numbering},
      {"use properties", use_properties},
      {"reorder", reorder},
      {"validate", validate},
  });
  return steps;
}

}  // namespace tavix::fuzz
