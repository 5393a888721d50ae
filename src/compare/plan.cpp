#include "compare/plan.hpp"

#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "platform/sequence_diff.hpp"
#include "text/word.hpp"

namespace tavix::compare {
namespace {

/// The children of a body or a cell.
class Blocks {
 public:
  Blocks(const Document& doc, NodeId container, const Links& links, Keys& keys) : doc_(doc) {
    for (const NodeId id : doc.element_children(container)) {
      if (text::name(doc, id) == "tcPr") continue;
      ids_.push_back(id);
      keys_.push_back(keys.block(doc, id, links));
    }
  }

  std::size_t size() const noexcept { return ids_.size(); }
  NodeId operator[](std::size_t index) const { return ids_[index]; }
  std::vector<std::string_view> keys() const { return {keys_.begin(), keys_.end()}; }

  /// False past the end.
  bool is_paragraph(std::size_t index) const {
    return index < size() && text::name(doc_, ids_[index]) == "p";
  }

  std::vector<NodeId> slice(std::size_t start, std::size_t end) const {
    return to_vector(std::span(ids_).subspan(start, end - start));
  }

  /// The indexes of the tables in a stretch. None when it holds anything but tables and paragraphs.
  std::optional<std::vector<std::size_t>> tables(std::size_t start, std::size_t end) const {
    std::vector<std::size_t> found;
    for (std::size_t index = start; index < end; ++index) {
      if (is_paragraph(index)) continue;
      if (text::name(doc_, ids_[index]) != "tbl") return std::nullopt;
      found.push_back(index);
    }
    return found;
  }

 private:
  const Document& doc_;
  std::vector<NodeId> ids_;
  std::vector<Key> keys_;
};

/// A table with its rows, or a row with its cells.
struct TableParts {
  bool has_shape_of(const TableParts& other) const {
    return properties == other.properties && items.size() == other.items.size();
  }

  std::vector<Key> properties;
  std::vector<NodeId> items;
};

/// Whether the hunk adds or removes the last paragraph before a table or the end. That paragraph's mark
/// cannot be tracked, so the change has to take in the paragraph before it, and track the mark of that one.
bool needs_previous_mark(const Blocks& old, const Blocks& new_, const Hunk& hunk) {
  return hunk.old_start > 0 && old.is_paragraph(hunk.old_start - 1) &&
         old.is_paragraph(hunk.old_start) != new_.is_paragraph(hunk.new_start);
}

class Planner {
 public:
  explicit Planner(const Context& context) : context_(context) {}

  std::vector<Region> finish() && { return std::move(regions_); }

  void plan_container(NodeId old_container, NodeId new_container) {
    const Blocks old(context_.copy, old_container, context_.old_links, context_.keys);
    const Blocks new_(context_.revised, new_container, context_.new_links, context_.keys);
    Hunk previous{};
    for (Hunk hunk : sequence_diff(old.keys(), new_.keys())) {
      if (needs_previous_mark(old, new_, hunk)) {
        --hunk.old_start;
        --hunk.new_start;
      }
      plan_matched(old, new_, {previous.old_end, hunk.old_start, previous.new_end, hunk.new_start});
      plan_changed(old, new_, hunk);
      previous = hunk;
    }
    plan_matched(old, new_, {previous.old_end, old.size(), previous.new_end, new_.size()});
  }

 private:
  /// Paragraphs that were matched by their text may still differ in their markup.
  void plan_matched(const Blocks& old, const Blocks& new_, const Hunk& stretch) {
    for (std::size_t x = stretch.old_start, y = stretch.new_start; x < stretch.old_end; ++x, ++y) {
      if (old.is_paragraph(x) && !same_markup(old[x], new_[y])) queue(old, new_, {x, x + 1, y, y + 1});
    }
  }

  bool same_markup(NodeId old, NodeId new_) const {
    Keys& keys = context_.keys;
    return keys.key(context_.copy, old, {.save_ids = SaveIds::ignore, .links = &context_.old_links}) ==
           keys.key(context_.revised, new_, {.save_ids = SaveIds::ignore, .links = &context_.new_links});
  }

  /// Pairs the tables in order, and so the paragraphs between them.
  void plan_changed(const Blocks& old, const Blocks& new_, Hunk rest) {
    const auto old_tables = old.tables(rest.old_start, rest.old_end);
    const auto new_tables = new_.tables(rest.new_start, rest.new_end);
    if (!old_tables || !new_tables || old_tables->size() != new_tables->size()) {
      throw Error::unsupported("Changed opaque body content or section properties are unsupported");
    }
    for (std::size_t pair = 0; pair < old_tables->size(); ++pair) {
      const std::size_t x = (*old_tables)[pair];
      const std::size_t y = (*new_tables)[pair];
      queue(old, new_, {rest.old_start, x, rest.new_start, y});
      plan_table(old[x], new_[y]);
      rest.old_start = x + 1;
      rest.new_start = y + 1;
    }
    queue(old, new_, rest);
  }

  void queue(const Blocks& old, const Blocks& new_, const Hunk& paragraphs) {
    std::vector<NodeId> old_ids = old.slice(paragraphs.old_start, paragraphs.old_end);
    std::vector<NodeId> new_ids = new_.slice(paragraphs.new_start, paragraphs.new_end);
    if (old_ids.empty() && new_ids.empty()) return;
    const bool followed = old.is_paragraph(paragraphs.old_end) && new_.is_paragraph(paragraphs.new_end);
    if (!followed && (old_ids.empty() || new_ids.empty())) {
      throw Error::unsupported("Paragraph changes beside tables need a neighbouring paragraph");
    }
    const auto [container, index] = context_.copy.position(old[paragraphs.old_start]);
    regions_.push_back({std::move(old_ids), std::move(new_ids), *container, index, followed});
  }

  void plan_table(NodeId old_table, NodeId new_table) {
    const TableParts old = table_parts(context_.copy, old_table, "tr", {"tblPr", "tblGrid"});
    const TableParts new_ = table_parts(context_.revised, new_table, "tr", {"tblPr", "tblGrid"});
    if (!old.has_shape_of(new_)) {
      throw Error::unsupported("Changed table structure or row count is unsupported");
    }
    for (std::size_t row = 0; row < old.items.size(); ++row) plan_row(old.items[row], new_.items[row]);
  }

  void plan_row(NodeId old_row, NodeId new_row) {
    const TableParts old = table_parts(context_.copy, old_row, "tc", {"trPr"});
    const TableParts new_ = table_parts(context_.revised, new_row, "tc", {"trPr"});
    if (!old.has_shape_of(new_)) throw Error::unsupported("Changed table row structure is unsupported");
    for (std::size_t cell = 0; cell < old.items.size(); ++cell) plan_cell(old.items[cell], new_.items[cell]);
  }

  void plan_cell(NodeId old, NodeId new_) {
    if (context_.keys.props(context_.copy, old, "tcPr") !=
        context_.keys.props(context_.revised, new_, "tcPr")) {
      throw Error::unsupported("Changed table cell properties are unsupported");
    }
    plan_container(old, new_);
  }

  TableParts table_parts(const Document& doc, NodeId parent, std::string_view item,
                         std::initializer_list<std::string_view> property_names) const {
    TableParts parts;
    for (const NodeId id : doc.element_children(parent)) {
      const std::string_view name = text::name(doc, id);
      if (name == item) {
        parts.items.push_back(id);
      } else if (is_one_of(name, property_names)) {
        parts.properties.push_back(context_.keys.key(doc, id, {.save_ids = SaveIds::ignore}));
      } else {
        throw Error::unsupported("Tables with content other than rows and cells are unsupported");
      }
    }
    return parts;
  }

  const Context& context_;
  std::vector<Region> regions_;
};

}  // namespace

std::vector<Region> plan(const Context& context, NodeId old_body, NodeId new_body) {
  Planner planner(context);
  planner.plan_container(old_body, new_body);
  return std::move(planner).finish();
}

}  // namespace tavix::compare
