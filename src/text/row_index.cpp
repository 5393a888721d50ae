#include "text/row_index.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <ranges>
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

/// The slot of no row, and the block of a free slot.
constexpr std::uint32_t no_slot = std::numeric_limits<std::uint32_t>::max();

/// A row as kept.
struct Entry {
  std::optional<NodeId> paragraph;  ///< None for an opaque block.
  NodeId top{};                     ///< The child of the story that holds it.
  std::size_t length = 0;
  bool hides_mark = false;
  bool follows_paragraph = false;
  bool gap = false;               ///< Whether a newline joins it to the row before.
  std::uint32_t block = no_slot;  ///< The block that holds it; `no_slot` for a free slot.

  std::size_t weight() const noexcept { return (gap ? 1 : 0) + length; }
  bool same_row(const Entry& other) const noexcept {
    return paragraph == other.paragraph && top == other.top && length == other.length &&
           hides_mark == other.hides_mark && follows_paragraph == other.follows_paragraph && gap == other.gap;
  }
};

/// Consecutive rows, a few hundred at most, so that a row comes or goes at the cost of its block.
struct RowBlock {
  std::vector<std::uint32_t> rows;  ///< Their slots, in order.
  std::size_t weight = 0;           ///< Of its rows, with the gaps before them.
  std::uint32_t rank = 0;           ///< Its place among the blocks.
};

/// Where a row stands: a block by rank, and a row in it. One past a block's last row is where a row added at
/// its end goes; a rank past the last block is the end of the story.
struct BlockPlace {
  std::uint32_t rank = 0;
  std::uint32_t index = 0;
};

/// What the journal says of a story since its rows were last brought up to date.
struct Changes {
  std::vector<NodeId> tops;        ///< The children of the story whose rows are found again.
  std::vector<NodeId> paragraphs;  ///< The paragraphs whose content alone was touched.
};

std::size_t projected_length(const Document& doc, NodeId paragraph, View view, Projection& scratch) {
  project(doc, paragraph, view, Detail::text, scratch);
  return scratch.length;
}

/// Whether the element before `id` among its siblings is a paragraph.
bool follows_paragraph(const Document& doc, NodeId id) {
  const xml::Position position = doc.position(id);
  const std::span<const NodeId> siblings = doc.children(*position.parent);
  for (std::size_t index = position.index; index-- > 0;) {
    if (doc.find_element(siblings[index]) != nullptr) return name(doc, siblings[index]) == "p";
  }
  return false;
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

/// Where `value` is stored in `pool`: a place that `free` lists as unused, or a new one.
template <class Value>
std::uint32_t pooled(std::vector<Value>& pool, std::vector<std::uint32_t>& free, Value value) {
  if (free.empty()) {
    pool.push_back(std::move(value));
    return static_cast<std::uint32_t>(pool.size() - 1);
  }
  const std::uint32_t place = free.back();
  free.pop_back();
  pool[place] = std::move(value);
  return place;
}

void sort_unique(std::vector<NodeId>& ids) {
  std::ranges::sort(ids);
  ids.erase(std::ranges::unique(ids).begin(), ids.end());
}

/// The rows of one story in one view, kept in blocks. Each child of the story, or of a body in it, which
/// stands in the body's place, shows its rows together: an edit has the rows of the children that it touched
/// found again, and the rest stay as they are. A child that shows no row is kept aside, for where the list
/// that holds it changes, it may have gone from a place that no row tells: the rows are then read again.
class StoryRows {
 public:
  StoryRows(const Document& doc, NodeId story, View view) : story_(story), view_(view) { read(doc); }

  bool catch_up(const Document& doc, std::span<const NodeId> touched);

  /// Whether both hold the same rows, and this one is in order.
  bool operator==(const StoryRows& other) const {
    if (row_count() != other.row_count() || silent_ != other.silent_ || frames_ != other.frames_ ||
        !in_order()) {
      return false;
    }
    const std::vector<const Entry*> ours = in_rows();
    const std::vector<const Entry*> theirs = other.in_rows();
    return std::ranges::equal(ours, theirs,
                              [](const Entry* mine, const Entry* their) { return mine->same_row(*their); });
  }

  /// How many nodes the reading read: each block, and what projecting each paragraph read.
  std::size_t size() const noexcept { return read_nodes_; }
  std::size_t length() const noexcept { return weights_.total(); }
  /// How many rows it holds: its slots less the free ones.
  std::size_t row_count() const noexcept { return slots_.size() - free_slots_.size(); }

  /// Shows `visit(entry, start)` the rows from the first that ends at or after `offset`, for as long as it
  /// returns true.
  template <class Visit>
  void visit_from(std::size_t offset, Visit& visit) const {
    auto rank = static_cast<std::uint32_t>(weights_.first_reaching(offset));
    if (rank == order_.size()) return;
    for (std::size_t end = weights_.before(rank); rank < order_.size(); ++rank) {
      for (const std::uint32_t slot : blocks_[order_[rank]].rows) {
        const Entry& entry = slots_[slot];
        const std::size_t start = end + (entry.gap ? 1 : 0);
        end = start + entry.length;
        if (end >= offset && !visit(entry, start)) return;
      }
    }
  }

  /// Where the row of `paragraph` starts. None when it is not one of its rows.
  std::optional<std::size_t> start_of(NodeId paragraph) const {
    const std::optional<std::uint32_t> slot = row_of(paragraph);
    if (!slot) return std::nullopt;
    const RowBlock& block = blocks_[slots_[*slot].block];
    std::size_t start = weights_.before(block.rank);
    for (const std::uint32_t before : block.rows) {
      if (before == *slot) return start + (slots_[before].gap ? 1 : 0);
      start += slots_[before].weight();
    }
    internal_error("A kept row stands in its block");
  }

 private:
  /// The rows that a block holds after it is read or split.
  static constexpr std::size_t fill_rows = 128;
  /// A block that grows past this is split.
  static constexpr std::size_t most_rows = 2 * fill_rows;

  std::optional<std::uint32_t> row_of(NodeId paragraph) const noexcept {
    return rows_of_.find(paragraph, [&](std::uint32_t slot) { return *slots_[slot].paragraph; });
  }
  /// The first row of a child of the story.
  std::optional<std::uint32_t> first_of(NodeId top) const noexcept {
    return tops_.find(top, [&](std::uint32_t slot) { return slots_[slot].top; });
  }
  bool is_silent(NodeId top) const noexcept { return std::ranges::binary_search(silent_, top); }
  /// Whether `id` is a body in the story, whose children stand in its place among the story's.
  bool is_frame(NodeId id) const noexcept { return std::ranges::binary_search(frames_, id); }

  /// The first child, of the story or of a body in its place, in order.
  std::optional<NodeId> first_top(const Document& doc) const;
  /// The child after `top`, or before it, of the story or of a body in its place.
  std::optional<NodeId> step(const Document& doc, NodeId top, bool forward) const;
  /// The first element of `list`, or its last.
  static std::optional<NodeId> edge_of(const Document& doc, NodeId list, bool first);

  /// The rows in order.
  std::vector<const Entry*> in_rows() const {
    std::vector<const Entry*> rows;
    rows.reserve(row_count());
    for (const std::uint32_t block : order_) {
      for (const std::uint32_t slot : blocks_[block].rows) rows.push_back(&slots_[slot]);
    }
    return rows;
  }
  /// Whether each block holds rows and sums them, each row names its block, and each paragraph and each child
  /// is found at its row, with nothing else filed.
  bool in_order() const;

  std::uint32_t slot_at(BlockPlace place) const noexcept {
    return blocks_[order_[place.rank]].rows[place.index];
  }
  BlockPlace place_of(std::uint32_t slot) const;
  std::optional<BlockPlace> before(BlockPlace place) const noexcept;
  /// The place of the row after, or of the end.
  BlockPlace after(BlockPlace place) const noexcept;

  /// Reads the rows of the story afresh.
  void read(const Document& doc);
  Entry make_row(const Document& doc, std::optional<NodeId> paragraph, NodeId top, bool follows,
                 Projection& scratch) const;
  /// Lays `rows` out in new blocks, and files them.
  void lay_out(std::vector<Entry> rows);

  /// What the journal's nodes tell, as they are looked at one by one.
  struct Survey {
    Changes changes;
    std::vector<NodeId> lists;         ///< The story and the bodies in it, whose children changed.
    std::vector<NodeId> touched_tops;  ///< The children that an edit touched themselves.
    bool silent_touched = false;       ///< Whether a child that shows no row was.
    bool frame_touched = false;        ///< Whether a body in the story was.
    std::vector<NodeId> path;          ///< Scratch.
  };

  /// What changed, or none where only reading the rows again tells.
  std::optional<Changes> changes_since(const Document& doc, std::span<const NodeId> touched) const;
  /// The child that held `id` where it held a row or was one.
  std::optional<NodeId> holder_of(NodeId id) const noexcept;
  /// Adds what an edit of `id` changed. False where only reading the rows again tells.
  bool survey_node(const Document& doc, NodeId id, Survey& survey) const;
  /// What an edit of the last node of `path` changed, `path` leading down to it from the story.
  void note(const Document& doc, std::span<const NodeId> path, Changes& changes) const;
  /// Takes out the rows of `tops` and finds again those of each that is still a child of the story.
  void restructure(const Document& doc, std::span<const NodeId> tops);
  /// Takes out the rows of `top`, adding the slot of the row after them to `followers`.
  void take_out(NodeId top, std::vector<std::uint32_t>& followers);
  /// Places the rows of `top` and of the children of the story next to it that `placing` names and that
  /// are not placed yet, with `placed` telling which are.
  void place_run(const Document& doc, NodeId top, std::span<const NodeId> placing, std::vector<bool>& placed);
  void reproject(const Document& doc, std::uint32_t slot);

  /// Removes the row at `at`, which afterwards stands at the row after it.
  void remove(BlockPlace& at);
  /// Inserts the row in `slot` at `at`, and gives its place.
  BlockPlace insert(BlockPlace at, std::uint32_t slot);
  /// Files the row in `slot`, which stands among the rows, by its paragraph, and as the first row of its
  /// child of the story where it is.
  void file(std::uint32_t slot, bool first_of_top);
  /// Files every row again, with room for as many more.
  void refile();
  /// Sets whether a newline joins the row at `at` to the row before it.
  void regap(BlockPlace at);
  void reweigh(std::uint32_t rank, std::ptrdiff_t delta) noexcept;
  void split(std::uint32_t rank);
  /// Renumbers the blocks from `rank` and sums them again.
  void reorder(std::uint32_t rank);

  NodeId story_;
  View view_;
  std::vector<Entry> slots_;
  std::vector<std::uint32_t> free_slots_;
  std::vector<RowBlock> blocks_;
  std::vector<std::uint32_t> free_blocks_;
  std::vector<std::uint32_t> order_;  ///< The blocks in order.
  PrefixSums weights_;                ///< Of the blocks in order.
  KeyedPositions<NodeId> rows_of_;    ///< The slot of each paragraph.
  KeyedPositions<NodeId> tops_;       ///< The slot of the first row of each child of the story that has one.
  std::vector<NodeId> silent_;        ///< The children that show no row, sorted.
  std::vector<NodeId> frames_;        ///< The bodies in the story, sorted.
  std::size_t read_nodes_ = 0;
};

Entry StoryRows::make_row(const Document& doc, std::optional<NodeId> paragraph, NodeId top, bool follows,
                          Projection& scratch) const {
  Entry entry{.paragraph = paragraph, .top = top, .length = 1, .follows_paragraph = follows};
  if (paragraph) {
    entry.length = projected_length(doc, *paragraph, view_, scratch);
    entry.hides_mark = hides_mark(doc, *paragraph, view_);
  }
  return entry;
}

void StoryRows::read(const Document& doc) {
  std::vector<Entry> rows;
  Projection scratch;
  // The rows of each element of `list`, a body where `frame`, else the story, in whose place a body's stand.
  const auto read_list = [&](NodeId list, bool frame, const auto& self) -> void {
    bool follows = false;
    for (const NodeId top : doc.children(list)) {
      if (doc.find_element(top) == nullptr) continue;
      const std::string_view local = name(doc, top);
      if (!frame && local == "body") {
        frames_.push_back(top);
        self(top, true, self);
      } else {
        const std::size_t first = rows.size();
        auto add = [&](std::optional<NodeId> paragraph, bool follows_paragraph) {
          rows.push_back(make_row(doc, paragraph, top, follows_paragraph, scratch));
          read_nodes_ += 1 + (paragraph ? scratch.nodes : 0);
          return true;
        };
        for_each_block_of(doc, top, local, follows, add);
        if (rows.size() == first) silent_.push_back(top);
      }
      follows = local == "p";
    }
  };
  read_list(story_, false, read_list);
  std::ranges::sort(silent_);
  std::ranges::sort(frames_);
  for (std::size_t index = 1; index < rows.size(); ++index) {
    rows[index].gap = !(rows[index].follows_paragraph && rows[index - 1].hides_mark);
  }
  lay_out(std::move(rows));
}

void StoryRows::lay_out(std::vector<Entry> rows) {
  const std::size_t count = (rows.size() + fill_rows - 1) / fill_rows;
  blocks_.assign(count, RowBlock{});
  free_blocks_.clear();
  order_.resize(count);
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const auto rank = static_cast<std::uint32_t>(index / fill_rows);
    rows[index].block = rank;
    blocks_[rank].rows.push_back(static_cast<std::uint32_t>(index));
  }
  slots_ = std::move(rows);
  free_slots_.clear();
  std::iota(order_.begin(), order_.end(), 0);
  reorder(0);
  refile();
}

void StoryRows::reorder(std::uint32_t rank) {
  std::vector<std::size_t> weights(order_.size());
  for (std::uint32_t at = 0; at < order_.size(); ++at) {
    RowBlock& block = blocks_[order_[at]];
    if (at >= rank) {
      block.rank = at;
      block.weight = 0;
      for (const std::uint32_t slot : block.rows) block.weight += slots_[slot].weight();
    }
    weights[at] = block.weight;
  }
  weights_.assign(weights);
}

BlockPlace StoryRows::place_of(std::uint32_t slot) const {
  const RowBlock& block = blocks_[slots_[slot].block];
  const auto found = std::ranges::find(block.rows, slot);
  expect(found != block.rows.end(), "A kept row stands in its block");
  return {block.rank, static_cast<std::uint32_t>(found - block.rows.begin())};
}

std::optional<BlockPlace> StoryRows::before(BlockPlace place) const noexcept {
  if (place.index > 0) return BlockPlace{place.rank, place.index - 1};
  if (place.rank == 0) return std::nullopt;
  const auto rank = place.rank - 1;
  return BlockPlace{rank, static_cast<std::uint32_t>(blocks_[order_[rank]].rows.size() - 1)};
}

BlockPlace StoryRows::after(BlockPlace place) const noexcept {
  if (place.index + 1 < blocks_[order_[place.rank]].rows.size()) return {place.rank, place.index + 1};
  return {place.rank + 1, 0};
}

bool StoryRows::in_order() const {
  std::size_t total = 0;
  std::size_t rows = 0;
  std::size_t tops = 0;
  std::optional<NodeId> top;
  for (std::uint32_t rank = 0; rank < order_.size(); ++rank) {
    const RowBlock& block = blocks_[order_[rank]];
    if (block.rank != rank || block.rows.empty() || weights_.before(rank) != total) return false;
    std::size_t weight = 0;
    for (const std::uint32_t slot : block.rows) {
      const Entry& entry = slots_[slot];
      const bool first = entry.top != top;
      if (entry.block != order_[rank] || (entry.paragraph && row_of(*entry.paragraph) != slot) ||
          first != (first_of(entry.top) == slot)) {
        return false;
      }
      rows += entry.paragraph ? 1 : 0;
      tops += first ? 1 : 0;
      top = entry.top;
      weight += entry.weight();
    }
    if (weight != block.weight) return false;
    total += weight;
  }
  return total == length() && rows == rows_of_.size() && tops == tops_.size();
}

bool StoryRows::catch_up(const Document& doc, std::span<const NodeId> touched) {
  const std::optional<Changes> changes = changes_since(doc, touched);
  if (!changes) return false;
  if (!changes->tops.empty()) restructure(doc, changes->tops);
  for (const NodeId paragraph : changes->paragraphs) {
    const std::optional<std::uint32_t> slot = row_of(paragraph);
    if (slot && !std::ranges::binary_search(changes->tops, slots_[*slot].top)) reproject(doc, *slot);
  }
  return true;
}

std::optional<Changes> StoryRows::changes_since(const Document& doc, std::span<const NodeId> touched) const {
  Survey survey;
  for (const NodeId id : touched) {
    if (!survey_node(doc, id, survey)) return std::nullopt;
  }
  // Where a list of children changed, one that is not noted further in stays in place, but one that shows no
  // row may have gone from where no row tells.
  if (survey.silent_touched && !survey.lists.empty()) return std::nullopt;
  sort_unique(survey.lists);
  // A body noted while the story's own children changed may have moved among them with its rows, which none
  // of its children notes.
  if (survey.frame_touched && std::ranges::binary_search(survey.lists, story_)) return std::nullopt;
  Changes& changes = survey.changes;
  for (const NodeId top : survey.touched_tops) {
    // A paragraph touched itself moved, unless the list that holds it stayed as it was.
    if (name(doc, top) == "p" && row_of(top) && !std::ranges::binary_search(survey.lists, *doc.parent(top))) {
      changes.paragraphs.push_back(top);
    } else {
      changes.tops.push_back(top);
    }
  }
  sort_unique(changes.tops);
  sort_unique(changes.paragraphs);
  return std::move(changes);
}

std::optional<NodeId> StoryRows::holder_of(NodeId id) const noexcept {
  if (const std::optional<std::uint32_t> slot = row_of(id)) return slots_[*slot].top;
  if (first_of(id) || is_silent(id)) return id;
  return std::nullopt;
}

bool StoryRows::survey_node(const Document& doc, NodeId id, Survey& survey) const {
  const bool alive = doc.find(id) != nullptr;
  if (id == story_ || is_frame(id)) {
    // A body that went, moved or is named otherwise changes where the rows in it stand.
    if (id != story_ && (!alive || doc.parent(id) != story_ || name(doc, id) != "body")) return false;
    survey.lists.push_back(id);
    survey.frame_touched = survey.frame_touched || id != story_;
    return true;
  }
  const std::optional<NodeId> held_by = holder_of(id);
  survey.silent_touched = survey.silent_touched || is_silent(id);
  // A node that is gone was taken from a parent, which the journal names too.
  std::vector<NodeId>& path = survey.path;
  if (alive) {
    path_from(doc, story_, id, path);
  } else {
    path.clear();
  }
  std::span<const NodeId> below = path;
  if (!below.empty() && name(doc, below.front()) == "body") {
    // A body that was not read is new, or was named otherwise: it holds rows where there were none.
    if (!is_frame(below.front())) return false;
    below = below.subspan(1);
  }
  if (below.empty() || (held_by && *held_by != below.front())) {
    if (held_by) survey.changes.tops.push_back(*held_by);
    if (!below.empty()) survey.changes.tops.push_back(below.front());
  } else if (below.size() == 1) {
    survey.touched_tops.push_back(id);
  } else {
    note(doc, below, survey.changes);
  }
  return true;
}

void StoryRows::note(const Document& doc, std::span<const NodeId> path, Changes& changes) const {
  // Down from the story: containers hold blocks, and a block is a row or holds nothing that shows.
  for (const NodeId below : path) {
    const std::string_view local = name(doc, below);
    if (local == "p") {
      const std::optional<std::uint32_t> slot = row_of(below);
      if (slot && slots_[*slot].top == path.front()) {
        changes.paragraphs.push_back(below);
      } else {
        changes.tops.push_back(path.front());
      }
      return;
    }
    if (below == path.back() || !container(local)) {
      // A block that changed itself may be a row of another kind now.
      if (below == path.back()) changes.tops.push_back(path.front());
      return;
    }
  }
}

void StoryRows::restructure(const Document& doc, std::span<const NodeId> tops) {
  std::vector<std::uint32_t> followers;
  for (const NodeId top : tops) take_out(top, followers);
  // The rows after those taken out now follow others, and a paragraph of the story other siblings.
  for (const std::uint32_t slot : followers) {
    Entry& entry = slots_[slot];
    if (entry.block == no_slot) continue;
    if (entry.paragraph == entry.top) entry.follows_paragraph = follows_paragraph(doc, entry.top);
    regap(place_of(slot));
  }
  std::vector<NodeId> placing;
  for (const NodeId top : tops) {
    if (doc.find_element(top) == nullptr) continue;
    if (const std::optional<NodeId> list = doc.parent(top); list == story_ || is_frame(*list)) {
      placing.push_back(top);
    }
  }
  std::vector<bool> placed(placing.size());
  for (std::size_t index = 0; index < placing.size(); ++index) {
    if (!placed[index]) place_run(doc, placing[index], placing, placed);
  }
  // Blocks that rows left keep fewer: read into fresh blocks where there are many more than they need.
  if (order_.size() > 2 * (row_count() / fill_rows) + 4) {
    std::vector<Entry> rows;
    rows.reserve(row_count());
    for (const std::uint32_t block : order_) {
      for (const std::uint32_t slot : blocks_[block].rows) rows.push_back(slots_[slot]);
    }
    lay_out(std::move(rows));
  }
}

void StoryRows::take_out(NodeId top, std::vector<std::uint32_t>& followers) {
  if (const auto silent = std::ranges::lower_bound(silent_, top); silent != silent_.end() && *silent == top) {
    silent_.erase(silent);
    return;
  }
  const std::optional<std::uint32_t> first = first_of(top);
  if (!first) return;
  expect(tops_.erase(top, [&](std::uint32_t slot) { return slots_[slot].top; }), "A kept child is filed");
  BlockPlace at = place_of(*first);
  while (at.rank < order_.size()) {
    if (const std::uint32_t slot = slot_at(at); slots_[slot].top != top) {
      followers.push_back(slot);
      return;
    }
    remove(at);
  }
}

std::optional<NodeId> StoryRows::first_top(const Document& doc) const {
  for (const NodeId child : doc.children(story_)) {
    if (doc.find_element(child) == nullptr) continue;
    if (!is_frame(child)) return child;
    if (const std::optional<NodeId> inner = edge_of(doc, child, true)) return inner;
  }
  return std::nullopt;
}

std::optional<NodeId> StoryRows::step(const Document& doc, NodeId top, bool forward) const {
  for (NodeId at = top;;) {
    const NodeId list = *doc.parent(at);
    const std::span<const NodeId> siblings = doc.children(list);
    for (std::size_t index = doc.position(at).index; forward ? ++index < siblings.size() : index-- > 0;) {
      const NodeId sibling = siblings[index];
      if (doc.find_element(sibling) == nullptr) continue;
      if (list != story_ || !is_frame(sibling)) return sibling;
      if (const std::optional<NodeId> inner = edge_of(doc, sibling, forward)) return inner;
    }
    if (list == story_) return std::nullopt;
    at = list;  // Out of a body, on among the story's children.
  }
}

std::optional<NodeId> StoryRows::edge_of(const Document& doc, NodeId list, bool first) {
  const std::span<const NodeId> children = doc.children(list);
  const auto is_element = [&](NodeId id) { return doc.find_element(id) != nullptr; };
  if (first) {
    const auto found = std::ranges::find_if(children, is_element);
    return found != children.end() ? std::optional(*found) : std::nullopt;
  }
  const auto found = std::ranges::find_if(children | std::views::reverse, is_element);
  return found != std::ranges::rend(children) ? std::optional(*found) : std::nullopt;
}

void StoryRows::place_run(const Document& doc, NodeId top, std::span<const NodeId> placing,
                          std::vector<bool>& placed) {
  const auto placing_index = [&](NodeId id) -> std::optional<std::size_t> {
    const auto found = std::ranges::lower_bound(placing, id);
    if (found == placing.end() || *found != id) return std::nullopt;
    return static_cast<std::size_t>(found - placing.begin());
  };
  // Back to the nearest child before it whose rows are kept, after whose rows the run goes.
  std::optional<NodeId> anchor = step(doc, top, false);
  while (anchor && (placing_index(*anchor) || !first_of(*anchor))) anchor = step(doc, *anchor, false);
  BlockPlace at;
  if (anchor) {
    at = place_of(*first_of(*anchor));
    for (BlockPlace next = after(at); next.rank < order_.size() && slots_[slot_at(next)].top == *anchor;) {
      at = next;
      next = after(next);
    }
    at.index += 1;  // After its last row, in the same block.
  }
  Projection scratch;
  // The walk meets each element after the anchor in order, so that the one before each is the last it met.
  std::optional<NodeId> previous = anchor;
  for (std::optional<NodeId> sibling = anchor ? step(doc, *anchor, true) : first_top(doc); sibling;
       previous = sibling, sibling = step(doc, *sibling, true)) {
    const std::string_view local = name(doc, *sibling);
    const bool follows = local == "p" && previous && doc.parent(*previous) == doc.parent(*sibling) &&
                         name(doc, *previous) == "p";
    if (const std::optional<std::size_t> found = placing_index(*sibling)) {
      if (placed[*found]) continue;
      placed[*found] = true;
      bool first = true;
      auto add = [&](std::optional<NodeId> paragraph, bool follows_paragraph) {
        const std::uint32_t slot =
            pooled(slots_, free_slots_, make_row(doc, paragraph, *sibling, follows_paragraph, scratch));
        at = insert(at, slot);
        file(slot, std::exchange(first, false));
        regap(at);
        ++at.index;
        return true;
      };
      for_each_block_of(doc, *sibling, local, follows, add);
      if (first) silent_.insert(std::ranges::upper_bound(silent_, *sibling), *sibling);
    } else if (const std::optional<std::uint32_t> next = first_of(*sibling)) {
      // The first row after the run, which now follows its last.
      slots_[*next].follows_paragraph = follows;
      regap(place_of(*next));
      return;
    }
  }
}

void StoryRows::reproject(const Document& doc, std::uint32_t slot) {
  Entry& entry = slots_[slot];
  Projection scratch;
  // Both are read before either is stored, so that running out of memory leaves the row as it was.
  const std::size_t length = projected_length(doc, *entry.paragraph, view_, scratch);
  const bool hides = hides_mark(doc, *entry.paragraph, view_);
  const RowBlock& block = blocks_[entry.block];
  reweigh(block.rank, static_cast<std::ptrdiff_t>(length) - static_cast<std::ptrdiff_t>(entry.length));
  entry.length = length;
  if (hides != entry.hides_mark) {
    entry.hides_mark = hides;
    if (const BlockPlace next = after(place_of(slot)); next.rank < order_.size()) regap(next);
  }
}

void StoryRows::remove(BlockPlace& at) {
  const std::uint32_t slot = slot_at(at);
  Entry& entry = slots_[slot];
  if (entry.paragraph) {
    expect(rows_of_.erase(*entry.paragraph, [&](std::uint32_t row) { return *slots_[row].paragraph; }),
           "A kept paragraph is filed");
  }
  RowBlock& block = blocks_[entry.block];
  block.rows.erase(block.rows.begin() + at.index);
  reweigh(at.rank, -static_cast<std::ptrdiff_t>(entry.weight()));
  entry = Entry{};
  free_slots_.push_back(slot);
  if (block.rows.empty()) {
    free_blocks_.push_back(order_[at.rank]);
    order_.erase(order_.begin() + at.rank);
    reorder(at.rank);
    at.index = 0;
  } else if (at.index == block.rows.size()) {
    at = {at.rank + 1, 0};
  }
}

BlockPlace StoryRows::insert(BlockPlace at, std::uint32_t slot) {
  if (at.index == 0 && at.rank > 0) {
    at = {at.rank - 1, static_cast<std::uint32_t>(blocks_[order_[at.rank - 1]].rows.size())};
  }
  if (at.rank == order_.size()) {
    // Into a first block.
    order_.push_back(pooled(blocks_, free_blocks_, RowBlock{}));
    at = {static_cast<std::uint32_t>(order_.size() - 1), 0};
    reorder(at.rank);
  }
  RowBlock& block = blocks_[order_[at.rank]];
  block.rows.insert(block.rows.begin() + at.index, slot);
  slots_[slot].block = order_[at.rank];
  reweigh(at.rank, static_cast<std::ptrdiff_t>(slots_[slot].weight()));
  if (block.rows.size() > most_rows) {
    split(at.rank);
    if (at.index >= fill_rows) at = {at.rank + 1, static_cast<std::uint32_t>(at.index - fill_rows)};
  }
  return at;
}

void StoryRows::split(std::uint32_t rank) {
  const std::uint32_t second = pooled(blocks_, free_blocks_, RowBlock{});
  RowBlock& first = blocks_[order_[rank]];
  blocks_[second].rows.assign(first.rows.begin() + fill_rows, first.rows.end());
  first.rows.resize(fill_rows);
  for (const std::uint32_t slot : blocks_[second].rows) slots_[slot].block = second;
  order_.insert(order_.begin() + rank + 1, second);
  reorder(rank);
}

void StoryRows::file(std::uint32_t slot, bool first_of_top) {
  if (!rows_of_.has_room_for(rows_of_.size() + 1) || !tops_.has_room_for(tops_.size() + 1)) {
    // The slot stands among the rows already, and is filed with them.
    refile();
    return;
  }
  const Entry& entry = slots_[slot];
  if (entry.paragraph) rows_of_.add(*entry.paragraph, slot);
  if (first_of_top) tops_.add(entry.top, slot);
}

void StoryRows::refile() {
  rows_of_.reset(row_count());
  tops_.reset(row_count());
  std::optional<NodeId> top;
  for (const std::uint32_t block : order_) {
    for (const std::uint32_t slot : blocks_[block].rows) {
      const Entry& entry = slots_[slot];
      if (entry.paragraph) rows_of_.add(*entry.paragraph, slot);
      if (entry.top != top) tops_.add(entry.top, slot);
      top = entry.top;
    }
  }
}

void StoryRows::regap(BlockPlace at) {
  Entry& entry = slots_[slot_at(at)];
  const std::optional<BlockPlace> previous = before(at);
  const bool gap = previous && !(entry.follows_paragraph && slots_[slot_at(*previous)].hides_mark);
  if (gap == entry.gap) return;
  entry.gap = gap;
  reweigh(at.rank, gap ? 1 : -1);
}

void StoryRows::reweigh(std::uint32_t rank, std::ptrdiff_t delta) noexcept {
  blocks_[order_[rank]].weight += static_cast<std::size_t>(delta);
  weights_.add(rank, delta);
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
  auto show = [&](const Entry& entry, std::size_t start) {
    return visit(RowPlace{entry.paragraph, start, entry.length});
  };
  rows->visit_from(offset, show);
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
    return rows->start_of(paragraph);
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
