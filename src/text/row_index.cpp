#include "text/row_index.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/position_index.hpp"
#include "platform/prefix_sums.hpp"
#include "text/rows.hpp"
#include "text/word.hpp"
#include "xml/cache.hpp"

namespace tavix::text {
namespace {

struct Entry {
  std::optional<NodeId> paragraph;
  std::size_t length = 0;
  bool hides_mark = false;
  bool follows_paragraph = false;

  bool operator==(const Entry&) const = default;
};

/// The text between row `index` of `entries` and the row before it: a newline, or nothing where the mark that
/// ends the row before is hidden.
std::size_t gap_between(const std::vector<Entry>& entries, std::size_t index) noexcept {
  return index == 0 || (entries[index].follows_paragraph && entries[index - 1].hides_mark) ? 0 : 1;
}

/// What the journal says of a story since its rows were last brought up to date.
struct Changes {
  bool shape = false;             ///< Whether rows may have come, gone or changed kind.
  std::vector<std::size_t> rows;  ///< The paragraph rows whose content was touched.
};

/// The rows of one story in one view.
class StoryRows {
 public:
  StoryRows(const Document& doc, NodeId story, View view) : story_(story), view_(view) { read(doc, nullptr); }

  bool catch_up(const Document& doc, std::span<const NodeId> touched);

  /// Whether both hold the same rows, and this one finds each of its paragraphs at its row.
  bool operator==(const StoryRows& other) const {
    if (entries_ != other.entries_ || extents_ != other.extents_) return false;
    for (std::size_t index = 0; index < entries_.size(); ++index) {
      if (const std::optional<NodeId> paragraph = entries_[index].paragraph;
          paragraph && row_of(*paragraph) != index) {
        return false;
      }
    }
    return true;
  }

  std::size_t size() const noexcept { return entries_.size(); }
  const Entry& operator[](std::size_t index) const noexcept { return entries_[index]; }

  std::size_t gap(std::size_t index) const noexcept { return gap_between(entries_, index); }
  std::size_t start(std::size_t index) const noexcept { return extents_.before(index) + gap(index); }
  std::size_t length() const noexcept { return extents_.total(); }
  /// The first row that ends at or after `offset`, or `size()`.
  std::size_t first_ending_at_or_after(std::size_t offset) const noexcept {
    return extents_.first_reaching(offset);
  }
  std::optional<std::size_t> row_of(NodeId paragraph) const {
    return rows_of_.find(paragraph, [&](std::uint32_t row) { return *entries_[row].paragraph; });
  }

 private:
  std::size_t weight(std::size_t index) const noexcept { return gap(index) + entries_[index].length; }

  Changes changes_since(const Document& doc, std::span<const NodeId> touched) const;
  /// What an edit of the last node of `path` changed, `path` leading down to it from the story.
  void note(const Document& doc, std::span<const NodeId> path, Changes& changes) const;
  /// Finds the rows again. The paragraphs of `kept` that `changed` does not name keep their lengths.
  void read(const Document& doc, const Changes* changed);
  void reproject(const Document& doc, std::vector<std::size_t> rows);

  NodeId story_;
  View view_;
  std::vector<Entry> entries_;
  PrefixSums extents_;              ///< Of each row with the gap before it.
  KeyedPositions<NodeId> rows_of_;  ///< The row of each paragraph.
};

std::size_t projected_length(const Document& doc, NodeId paragraph, View view, Projection& scratch) {
  project(doc, paragraph, view, Detail::text, scratch);
  return scratch.length;
}

bool StoryRows::catch_up(const Document& doc, std::span<const NodeId> touched) {
  if (Changes changes = changes_since(doc, touched); changes.shape) {
    read(doc, &changes);
  } else {
    reproject(doc, std::move(changes.rows));
  }
  return true;
}

/// Fills `path` with the nodes from the child of `story` that holds `id` down to `id`, outermost first.
/// Leaves it empty when `id` lies outside the story.
void path_from(const Document& doc, NodeId story, NodeId id, std::vector<NodeId>& path) {
  path.clear();
  for (NodeId at = id;;) {
    path.push_back(at);
    const std::optional<NodeId> parent = doc.node(at).parent();
    if (!parent) {
      path.clear();
      return;
    }
    if (*parent == story) break;
    at = *parent;
  }
  std::ranges::reverse(path);
}

void StoryRows::note(const Document& doc, std::span<const NodeId> path, Changes& changes) const {
  // Down from the story: containers hold blocks, and a block is a row or holds nothing that shows.
  for (const NodeId below : path) {
    const std::string_view local = name(doc, below);
    if (local == "p") {
      if (const std::optional<std::size_t> row = row_of(below)) {
        changes.rows.push_back(*row);
      } else {
        changes.shape = true;
      }
      return;
    }
    if (below == path.back() || !container(local)) {
      // A block that changed itself may be a row of another kind now.
      changes.shape = changes.shape || below == path.back();
      return;
    }
  }
}

Changes StoryRows::changes_since(const Document& doc, std::span<const NodeId> touched) const {
  Changes changes;
  std::vector<NodeId> path;
  for (const NodeId id : touched) {
    // A node that is gone was taken from a parent, which the journal names too.
    if (doc.find(id) == nullptr) continue;
    if (id == story_) {
      changes.shape = true;
      continue;
    }
    path_from(doc, story_, id, path);
    note(doc, path, changes);
  }
  return changes;
}

void StoryRows::read(const Document& doc, const Changes* changed) {
  std::vector<bool> stale;
  if (changed != nullptr) {
    stale.assign(entries_.size(), false);
    for (const std::size_t row : changed->rows) stale[row] = true;
  }
  std::vector<Entry> entries;
  Projection scratch;
  for_each_block(doc, story_, [&](std::optional<NodeId> paragraph, bool follows_paragraph) {
    Entry& entry =
        entries.emplace_back(Entry{.paragraph = paragraph, .follows_paragraph = follows_paragraph});
    if (!paragraph) {
      entry.length = 1;
      return true;
    }
    const std::optional<std::size_t> old = changed != nullptr ? row_of(*paragraph) : std::nullopt;
    if (old && !stale[*old]) {
      entry.length = entries_[*old].length;
      entry.hides_mark = entries_[*old].hides_mark;
    } else {
      entry.length = projected_length(doc, *paragraph, view_, scratch);
      entry.hides_mark = hides_mark(doc, *paragraph, view_);
    }
    return true;
  });
  std::vector<std::size_t> weights(entries.size());
  for (std::size_t index = 0; index < entries.size(); ++index) {
    weights[index] = gap_between(entries, index) + entries[index].length;
  }
  PrefixSums extents;
  extents.assign(weights);
  KeyedPositions<NodeId> rows_of;
  rows_of.reset(entries.size());
  for (std::size_t index = 0; index < entries.size(); ++index) {
    if (entries[index].paragraph) rows_of.add(*entries[index].paragraph, static_cast<std::uint32_t>(index));
  }
  // Nothing below throws, so a reader that runs out of memory above leaves the rows as they were.
  entries_ = std::move(entries);
  rows_of_ = std::move(rows_of);
  extents_ = std::move(extents);
}

void StoryRows::reproject(const Document& doc, std::vector<std::size_t> rows) {
  std::ranges::sort(rows);
  rows.erase(std::ranges::unique(rows).begin(), rows.end());
  Projection scratch;
  for (const std::size_t row : rows) {
    const bool has_next = row + 1 < entries_.size();
    const std::size_t before = weight(row);
    const std::size_t next_before = has_next ? weight(row + 1) : 0;
    Entry& entry = entries_[row];
    // Both are read before either is stored, so that running out of memory leaves the row as it was.
    const std::size_t length = projected_length(doc, *entry.paragraph, view_, scratch);
    const bool hides = hides_mark(doc, *entry.paragraph, view_);
    entry.length = length;
    entry.hides_mark = hides;
    extents_.add(row, static_cast<std::ptrdiff_t>(weight(row) - before));
    if (has_next) extents_.add(row + 1, static_cast<std::ptrdiff_t>(weight(row + 1) - next_before));
  }
}

/// The rows of every story of one tree that a call has asked about.
using TreeRows = xml::Caches<std::pair<NodeId, View>, StoryRows>;

/// The cache of the rows of a story, made on first use. Where `make` is false, none unless a call made it.
std::shared_ptr<xml::Cache<StoryRows>> rows_cache(const Document& doc, NodeId story, View view,
                                                  bool make = true) {
  auto* tree = doc.annex().find<TreeRows>();
  if (doc.find(story) == nullptr) {
    if (tree != nullptr) tree->erase({story, view});
    xml::throw_stale();
  }
  if (make) return (tree != nullptr ? *tree : doc.annex().get<TreeRows>())(doc, {story, view});
  return tree == nullptr ? nullptr : tree->find({story, view});
}

/// The rows of a story, up to date, from its `cache`. None where no call made the cache, or while the walks
/// through the story have read fewer nodes than the tree holds, at most about one reading of the story: the
/// caller walks it instead.
xml::Cache<StoryRows>::Snapshot kept_rows(const Document& doc, NodeId story, View view,
                                          xml::Cache<StoryRows>* cache) {
  return cache == nullptr ? nullptr : cache->get_after_walks(doc, doc.slot_count(), story, view);
}

/// Shows `visit` the rows of a story as a walk from its start finds them, from the first that ends at or
/// after `offset`, for as long as it returns true. Each paragraph is projected once, at `detail`, into
/// `scratch`. Gives the nodes that the walk read: each block, and what projecting each paragraph read.
std::size_t walk_places(const Document& doc, NodeId story, View view, std::size_t offset, Detail detail,
                        FunctionRef<bool(const RowPlace&)> visit, Projection& scratch) {
  std::optional<std::size_t> end;  // Of the row before.
  bool hid_mark = false;
  std::size_t steps = 0;
  for_each_block(doc, story, [&](std::optional<NodeId> paragraph, bool follows_paragraph) {
    ++steps;
    RowPlace place{paragraph, !end ? 0 : *end + (follows_paragraph && hid_mark ? 0 : 1), 1};
    if (paragraph) {
      project(doc, *paragraph, view, detail, scratch);
      steps += scratch.nodes;
      place.length = scratch.length;
      place.projection = &scratch;
    }
    end = place.end();
    if (place.end() >= offset && !visit(place)) return false;
    // Only a row that the walk goes on past needs its mark looked at.
    hid_mark = paragraph && hides_mark(doc, *paragraph, view);
    return true;
  });
  return steps;
}

/// A walk that reads fewer nodes than this, a few paragraphs, costs less than keeping a cache, and is not
/// counted towards reading the rows: a story asked only about its first few paragraphs keeps nothing, and
/// each ask costs those few.
constexpr std::size_t short_walk = 64;

/// Counts a walk that read `steps` nodes of a story in place of its rows, towards reading them, in `cache`
/// or, where there is none and the walk was not short, in one made now.
void count_walk(const Document& doc, NodeId story, View view, xml::Cache<StoryRows>* cache,
                std::size_t steps) {
  if (cache != nullptr) {
    cache->walked(steps);
  } else if (steps >= short_walk) {
    rows_cache(doc, story, view)->walked(steps);
  }
}

}  // namespace

void visit_places(const Document& doc, NodeId story, View view, std::size_t offset, Detail detail,
                  FunctionRef<bool(const RowPlace&)> visit, Projection& scratch) {
  const auto cache = rows_cache(doc, story, view, false);
  const auto rows = kept_rows(doc, story, view, cache.get());
  if (!rows) {
    count_walk(doc, story, view, cache.get(), walk_places(doc, story, view, offset, detail, visit, scratch));
    return;
  }
  std::size_t index = rows->first_ending_at_or_after(offset);
  if (index == rows->size()) return;
  for (std::size_t start = rows->start(index);;) {
    const RowPlace place{(*rows)[index].paragraph, start, (*rows)[index].length};
    if (!visit(place) || ++index == rows->size()) return;
    start = place.end() + rows->gap(index);
  }
}

std::size_t indexed_length(const Document& doc, NodeId story, View view) {
  return rows_cache(doc, story, view)->get(doc, story, view)->length();
}

std::optional<bool> kept_reaches(const Document& doc, NodeId story, View view, std::size_t offset) {
  const auto cache = rows_cache(doc, story, view, false);
  const auto rows = cache == nullptr ? nullptr : cache->kept(doc, story, view);
  return rows ? std::optional(rows->length() >= offset) : std::nullopt;
}

std::optional<std::size_t> indexed_start(const Document& doc, NodeId story, View view, NodeId paragraph) {
  const auto cache = rows_cache(doc, story, view, false);
  if (const auto rows = kept_rows(doc, story, view, cache.get())) {
    const std::optional<std::size_t> row = rows->row_of(paragraph);
    return row ? std::optional(rows->start(*row)) : std::nullopt;
  }
  std::optional<std::size_t> start;
  Projection scratch;
  count_walk(doc, story, view, cache.get(),
             walk_places(
                 doc, story, view, 0, Detail::text,
                 [&](const RowPlace& place) {
                   if (place.paragraph == paragraph) start = place.start;
                   return !start;
                 },
                 scratch));
  return start;
}

}  // namespace tavix::text
