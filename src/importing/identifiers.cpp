#include "importing/identifiers.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "definitions/markup.hpp"
#include "definitions/numbering_index.hpp"
#include "definitions/parts.hpp"
#include "definitions/style_index.hpp"
#include "images/drawing_ids.hpp"
#include "importing/story_index.hpp"
#include "package_schema/stories.hpp"
#include "platform/unicode.hpp"
#include "text/word.hpp"

namespace tavix::importing {
namespace {

using definitions::NumberingIndex;
using definitions::StyleIndex;
using text::word_attribute;
using xml::NameCensus;
using Space = StoryIndex::Space;

/// What the stories of a tree hold, as a walk through them finds it, read as `StoryIndex` is.
struct Walked {
  const NumberSet& used(Space space) const noexcept { return spaces[static_cast<std::size_t>(space)]; }
  const xml::Names& bookmark_names() const noexcept { return names; }

  std::array<NumberSet, 3> spaces;  ///< By `StoryIndex::Space`.
  xml::Names names;
};

/// The stories of one tree of the destination: read through the tree's index, or walked once where the
/// root holds more than its stories.
struct StoryTree {
  Xml xml;
  std::optional<std::string> story;  ///< The name of the root's children that are stories; none for the root.
  std::vector<NodeId> stories;
  std::shared_ptr<Walked> walked;
};

NumberSet& space_of(Walked& walked, Space space) { return walked.spaces[static_cast<std::size_t>(space)]; }

/// What the styles part holds, as a walk through it finds it.
struct WalkedStyles {
  xml::Names ids;
  xml::Names names;
};

/// Refuses a style with several names, where it stands.
std::shared_ptr<WalkedStyles> walk_styles(const Document& doc) {
  auto found = std::make_shared<WalkedStyles>();
  for (const NodeId style : text::children_named(doc, doc.root(), "style")) {
    if (const auto id = word_attribute(doc, style, "styleId")) found->ids.emplace(*id);
    if (const std::optional<NodeId> name = text::unique_child(doc, style, "name")) {
      if (const auto value = word_attribute(doc, *name, "val")) found->names.emplace(*value);
    }
  }
  return found;
}

void walk_story(Walked& found, const Document& doc, NodeId story) {
  for (const NodeId id : doc.descendants(story)) {
    const xml::Element& element = doc.element(id);
    const bool starts_bookmark = element.name.is(ns::w, "bookmarkStart");
    if (starts_bookmark) {
      if (const auto name = element.attribute(ns::w, "name")) found.names.emplace(*name);
    }
    if (starts_bookmark || element.name.is(ns::w, "bookmarkEnd")) {
      space_of(found, Space::bookmark).insert(integer(element.attribute(ns::w, "id")));
    }
    if (has_drawing_id(element)) {
      space_of(found, Space::drawing).insert(integer(element.attribute(ns::none, "id")));
    }
    if (const auto paragraph_id = element.attribute(ns::w14, "paraId")) {
      space_of(found, Space::paragraph).insert(integer(paragraph_id, Radix::hexadecimal));
    }
  }
}

/// What the numbering part holds, as a walk through it finds it: by `NumberingIndex::Space`.
using WalkedNumbering = std::array<NumberSet, 4>;

/// Refuses an identifier that is no integer, where it stands.
std::shared_ptr<WalkedNumbering> walk_numbering(const Document& doc) {
  auto found = std::make_shared<WalkedNumbering>();
  for (const NodeId id : doc.descendants(doc.root())) {
    const auto read = [&](std::string_view element, std::string_view attribute, NumberingIndex::Space space,
                          Radix radix) {
      if (!doc.is(id, ns::w, element)) return;
      if (const auto value = word_attribute(doc, id, attribute)) {
        (*found)[static_cast<std::size_t>(space)].insert(integer(value, radix));
      }
    };
    read("num", "numId", NumberingIndex::Space::num, Radix::decimal);
    read("abstractNum", "abstractNumId", NumberingIndex::Space::abstract_num, Radix::decimal);
    read("num", "durableId", NumberingIndex::Space::durable, Radix::decimal);
    read("nsid", "val", NumberingIndex::Space::nsid, Radix::hexadecimal);
  }
  return found;
}

IdSpace::Free free_in(const NumberSet& held, std::int64_t first) { return {first, held.next_present(first)}; }

std::shared_ptr<Walked> walk_stories(const StoryTree& tree, const Document& doc) {
  auto walked = std::make_shared<Walked>();
  for (const NodeId story : tree.stories) walk_story(*walked, doc, story);
  return walked;
}

/// The trees that hold the stories, in the order of the stories. Those that the index cannot answer for, or
/// that are read for the first time, are walked now.
std::vector<StoryTree> story_trees(PackageData& destination) {
  std::vector<StoryTree> trees;
  std::vector<std::string> uris;
  for (const package_schema::StoryNode& node : package_schema::story_nodes(destination)) {
    if (uris.empty() || uris.back() != node.uri) {
      uris.push_back(node.uri);
      trees.push_back({destination.load_xml(node.uri), std::nullopt, {}, nullptr});
    }
    trees.back().stories.push_back(node.id);
  }
  for (StoryTree& tree : trees) {
    const xml::XmlRead doc = tree.xml.read();
    if (tree.stories.front() != doc->root()) tree.story = std::string(text::name(*doc, tree.stories.front()));
    const bool needs_walk = StoryIndex::with(
        *doc, tree.story, [] { return true; }, [](const StoryIndex& index) { return index.needs_walk(); });
    if (needs_walk) tree.walked = walk_stories(tree, *doc);
  }
  return trees;
}

/// Runs `use(const Walked&)` or `use(const StoryIndex&)` on what one tree's stories hold.
template <class Use>
auto with_stories(const StoryTree& tree, Use&& use) {
  if (tree.walked) return use(*tree.walked);
  const xml::XmlRead doc = tree.xml.read();
  // The tree may have been replaced since, and then has no index yet.
  const auto walk = [&] { return use(*walk_stories(tree, *doc)); };
  return StoryIndex::with(*doc, tree.story, walk, [&](const StoryIndex& index) { return use(index); });
}

/// The first value at or above `from` that each of `count` holders leaves free, where `next(i, value)` gives
/// the first that holder `i` leaves free at or above `value`, or none when there is none. A holder may hold
/// the first that another leaves free, so the search goes round until all agree.
template <class Value, class Next>
std::optional<Value> first_free_in_all(std::size_t count, Value from, Next&& next) {
  for (std::size_t agreeing = 0, holder = 0; agreeing < count; holder = (holder + 1) % count) {
    const std::optional<Value> free = next(holder, from);
    if (!free) return std::nullopt;
    agreeing = *free == from ? agreeing + 1 : 1;
    from = *free;
  }
  return from;
}

IdSpace::Holdings story_holdings(std::shared_ptr<std::vector<StoryTree>> trees, Space space) {
  return [trees = std::move(trees), space](std::int64_t from) -> std::optional<IdSpace::Free> {
    const std::optional<std::int64_t> first =
        first_free_in_all(trees->size(), from, [&](std::size_t tree, std::int64_t id) {
          return with_stories((*trees)[tree],
                              [&](const auto& held) { return held.used(space).next_absent(id); });
        });
    if (!first) return std::nullopt;
    IdSpace::Free free{*first, std::nullopt};
    for (const StoryTree& tree : *trees) {
      const std::optional<std::int64_t> next =
          with_stories(tree, [&](const auto& held) { return held.used(space).next_present(*first); });
      if (next && (!free.end || *next < *free.end)) free.end = next;
    }
    return free;
  };
}

/// The first number at or above `from` whose candidate `held` lacks. It keeps how far the numbered candidates
/// are all there, from the first, and skips them.
std::size_t first_unheld(const NameCensus& held, std::size_t from, const NameSet::Candidates& candidate) {
  if (!held.contains(candidate(from))) return from;
  if (from == 0) {
    from = 1;
    if (!held.contains(candidate(from))) return from;
  }
  const std::size_t kept = held.mark(candidate.key());
  std::size_t run = kept;
  std::size_t number = from <= run ? run + 1 : from;
  for (; held.contains(candidate(number)); ++number) {
    if (number == run + 1) run = number;
  }
  if (run != kept) held.set_mark(candidate.key(), run);
  return number;
}

/// `first_unheld` among the names that a walk found, which does not last long enough to be worth marking.
std::size_t first_unheld(const xml::Names& held, std::size_t from, const NameSet::Candidates& candidate) {
  while (held.contains(candidate(from))) ++from;
  return from;
}

void look_up_bookmarks(NameSet& names, std::shared_ptr<std::vector<StoryTree>> trees) {
  names.look_up_in([trees](std::size_t from, const NameSet::Candidates& candidate) {
    const auto unheld_in = [&](std::size_t tree, std::size_t number) {
      return std::optional(with_stories((*trees)[tree], [&](const auto& held) {
        return first_unheld(held.bookmark_names(), number, candidate);
      }));
    };
    return *first_free_in_all(trees->size(), from, unheld_in);
  });
}

/// What the styles part holds of style ids, or of display names: read from `walked` if it was walked.
void look_up_styles(NameSet& names, const Xml& styles, const std::shared_ptr<WalkedStyles>& walked,
                    xml::Names WalkedStyles::* walked_census,
                    const NameCensus& (StyleIndex::*census)() const) {
  names.look_up_in(
      [styles, walked, walked_census, census](std::size_t from, const NameSet::Candidates& candidate) {
        if (walked) return first_unheld((*walked).*walked_census, from, candidate);
        const xml::XmlRead doc = styles.read();
        const auto walk = [&] { return first_unheld((*walk_styles(*doc)).*walked_census, from, candidate); };
        return StyleIndex::with(*doc, walk, [&](const StyleIndex& index) {
          return first_unheld((index.*census)(), from, candidate);
        });
      });
}

IdSpace::Holdings numbering_holdings(const Xml& numbering, const std::shared_ptr<WalkedNumbering>& walked,
                                     NumberingIndex::Space space) {
  return [numbering, walked, space](std::int64_t from) -> std::optional<IdSpace::Free> {
    const auto free_from = [&](const NumberSet& held) -> std::optional<IdSpace::Free> {
      const std::optional<std::int64_t> first = held.next_absent(from);
      return first ? std::optional(free_in(held, *first)) : std::nullopt;
    };
    const auto index = static_cast<std::size_t>(space);
    if (walked) return free_from((*walked)[index]);
    const xml::XmlRead doc = numbering.read();
    return NumberingIndex::with(
        *doc, [&] { return free_from((*walk_numbering(*doc))[index]); },
        [&](const NumberingIndex& held) { return free_from(held.used(space)); });
  };
}

/// Pictures that were handed out have the ids below the package's counter, even if no story shows them yet.
std::int64_t first_drawing_id(const PackageData& destination) {
  return static_cast<std::int64_t>(images::first_untaken_drawing_id(destination));
}

}  // namespace

std::int64_t integer(std::optional<std::string_view> text, Radix radix) {
  if (!text) throw Error::invalid("Missing imported identifier");
  const std::optional<std::int64_t> value = parse_integer<std::int64_t>(*text, static_cast<int>(radix));
  if (!value) throw Error::invalid("Invalid imported identifier");
  return *value;
}

std::string IdSpace::allocate() {
  const auto is_known_free = [&] {
    return free_ && *next_ >= free_->first && (!free_->end || *next_ < *free_->end);
  };
  if (next_ && holdings_ && !is_known_free()) {
    free_ = holdings_(*next_);
    next_ = free_ ? std::optional(free_->first) : std::nullopt;
  }
  if (!next_) throw Error::invalid("Imported identifier space exhausted");
  const std::int64_t id = *next_;
  last_ = id;
  next_ = id < std::numeric_limits<std::int64_t>::max() ? std::optional(id + 1) : std::nullopt;
  return radix_ == Radix::hexadecimal ? definitions::hexadecimal_id(id) : std::to_string(id);
}

std::string_view NameSet::Candidates::operator()(std::size_t number) const {
  if (number == 0) return base_;
  if (number == 1) return key();
  if (number != number_) {
    name_ = names_.numbered(base_, number);
    number_ = number;
  }
  return name_;
}

const std::string& NameSet::Candidates::key() const {
  if (!key_) key_ = names_.numbered(base_, 1);
  return *key_;
}

std::string NameSet::fresh(std::string_view base) {
  const Candidates candidate(*this, base);
  std::size_t from = unheld_ ? unheld_(0, candidate) : 0;
  if (from == 0) {
    if (given_.emplace(base).second) return std::string(base);
    from = 1;
  }
  // The numbered ones up to here are all in use, in the destination or given out before in this import.
  std::size_t& number = numbers_[candidate.key()];
  for (;;) {
    if (from <= number) from = unheld_ ? unheld_(number + 1, candidate) : number + 1;
    number = from;
    std::string name(candidate(from));
    if (given_.insert(name).second) return name;
  }
}

std::string NameSet::numbered(std::string_view base, std::size_t number) const {
  const std::string suffix = fmt::format("_imported{}", number);
  return std::string(unicode::slice(base, 0, max_length_ - suffix.size())) + suffix;
}

Identifiers::Identifiers(PackageData& destination) : drawings(first_drawing_id(destination), Radix::decimal) {
  if (const std::optional<Xml> styles = definitions::part_xml(destination, definitions::styles_part)) {
    const xml::XmlRead doc = styles->read();
    const auto walk = [&] { return walk_styles(*doc); };
    std::shared_ptr<WalkedStyles> walked = StyleIndex::with(
        *doc, walk, [&](const StyleIndex& index) { return index.needs_walk() ? walk() : nullptr; });
    look_up_styles(style_ids, *styles, walked, &WalkedStyles::ids, &StyleIndex::ids);
    look_up_styles(style_names, *styles, walked, &WalkedStyles::names, &StyleIndex::names);
  }

  const auto trees = std::make_shared<std::vector<StoryTree>>(story_trees(destination));
  bookmarks.look_up_in(story_holdings(trees, Space::bookmark));
  drawings.look_up_in(story_holdings(trees, Space::drawing));
  paragraphs.look_up_in(story_holdings(trees, Space::paragraph));
  look_up_bookmarks(bookmark_names, trees);

  if (const std::optional<Xml> numbering = definitions::part_xml(destination, definitions::numbering_part)) {
    const xml::XmlRead doc = numbering->read();
    const auto walk = [&] { return walk_numbering(*doc); };
    std::shared_ptr<WalkedNumbering> walked = NumberingIndex::with(
        *doc, walk, [&](const NumberingIndex& index) { return index.needs_walk() ? walk() : nullptr; });
    nums.look_up_in(numbering_holdings(*numbering, walked, NumberingIndex::Space::num));
    abstract_nums.look_up_in(numbering_holdings(*numbering, walked, NumberingIndex::Space::abstract_num));
    durables.look_up_in(numbering_holdings(*numbering, walked, NumberingIndex::Space::durable));
    nsids.look_up_in(numbering_holdings(*numbering, walked, NumberingIndex::Space::nsid));
  }
}

}  // namespace tavix::importing
