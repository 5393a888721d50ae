#include "importing/bookmarks.hpp"

#include <algorithm>
#include <ranges>
#include <unordered_map>

namespace tavix::importing {

void Bookmarks::carry_start(const Staged& marker) {
  Bookmark& bookmark = renumber(marker);
  ++bookmark.starts;
  bookmark.name = marker.word_attribute("name").value_or("");
  if (bookmark.name.empty()) throw Error::invalid("Bookmark has no name");
  bookmark.new_name = identifiers_.bookmark_names.fresh(bookmark.name);
  marker.set_word_attribute("name", bookmark.new_name);
}

void Bookmarks::carry_end(const Staged& marker) { ++renumber(marker).ends; }

Bookmarks::Bookmark& Bookmarks::renumber(const Staged& marker) {
  Bookmark& bookmark = bookmarks_[{integer(marker.word_attribute("id")), marker.source_part}];
  if (bookmark.new_id.empty()) bookmark.new_id = identifiers_.bookmarks.allocate();
  marker.set_word_attribute("id", bookmark.new_id);
  return bookmark;
}

void Bookmarks::note_hyperlink(const Staged& hyperlink) {
  if (hyperlink.word_attribute("anchor") && !hyperlink.element().attribute(ns::r, "id")) {
    hyperlinks_.push_back(hyperlink);
  }
}

void Bookmarks::resolve() const {
  const auto all = std::views::values(bookmarks_);
  if (!std::ranges::all_of(all, [](const Bookmark& each) { return each.starts == 1 && each.ends == 1; })) {
    throw Error::unsupported("Import must include complete, unique bookmark ranges");
  }

  std::unordered_map<std::string_view, std::string_view> new_names;
  for (const Bookmark& bookmark : all) {
    if (!new_names.emplace(bookmark.name, bookmark.new_name).second) {
      throw Error::invalid("Ambiguous imported bookmark name");
    }
  }

  for (const Staged& hyperlink : hyperlinks_) {
    const std::string_view* target = find_value(new_names, *hyperlink.word_attribute("anchor"));
    if (target == nullptr) {
      throw Error::unsupported("Internal hyperlink target is outside the imported content");
    }
    hyperlink.set_word_attribute("anchor", *target);
  }
}

}  // namespace tavix::importing
