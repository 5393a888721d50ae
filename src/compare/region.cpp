#include "compare/region.hpp"

#include <algorithm>
#include <ranges>
#include <span>
#include <string>

#include "compare/cut.hpp"
#include "compare/opcodes.hpp"
#include "compare/pairing.hpp"
#include "revisions/replacement.hpp"

namespace tavix::compare {
namespace {

/// The paragraphs of one side of a region as one text, with a break between each two.
class Passage {
 public:
  void append(const text::Projection& paragraph) {
    if (!starts_.empty()) {
      text_ += paragraph_break;
      ++length_;
    }
    starts_.push_back(length_);
    text_ += paragraph.text;
    length_ += paragraph.length;
  }

  /// Stands in for the paragraph after the region, whose start a change can reach.
  void append_follower() { append({}); }

  std::string_view text() const noexcept { return text_; }
  std::size_t start(std::size_t line) const { return starts_[line]; }
  std::size_t end(std::size_t line) const {
    return line + 1 < starts_.size() ? starts_[line + 1] - 1 : length_;
  }

  /// The lines that a range overlaps or touches.
  auto lines(std::size_t from, std::size_t to) const {
    return std::views::iota(line_at(from), line_at(to) + 1);
  }

 private:
  /// A word of its own like a newline, but one that no paragraph can hold.
  static constexpr char paragraph_break = '\f';

  std::size_t line_at(std::size_t offset) const {
    return static_cast<std::size_t>(std::ranges::upper_bound(starts_, offset) - starts_.begin()) - 1;
  }

  std::string text_;
  std::size_t length_ = 0;
  std::vector<std::size_t> starts_;
};

/// The projection of a paragraph that may be changed.
text::Projection changeable(const Document& doc, NodeId paragraph) {
  text::Projection projection = text::paragraph(doc, paragraph);
  const auto hides_content = [](const text::Protected& range) {
    return range.kind == text::Protected::Kind::opaque && range.start < range.end;
  };
  if (std::ranges::any_of(projection.protected_, hides_content)) {
    throw Error::unsupported("Changed paragraphs with drawings or other opaque content are unsupported");
  }
  return projection;
}

bool holds_whole_field(const text::Selection& selection, const text::Projection& projection) {
  return std::ranges::any_of(projection.fields, [&](const text::Field& field) {
    return field.lies_within(selection.start, selection.end);
  });
}

/// One region while its words are replaced.
class Redline {
 public:
  Redline(const Context& context, const Region& region) : doc_(context.copy), container_(region.container) {
    for (const NodeId id : region.old_ids) expand_links(doc_, id, context.old_links);
    for (const NodeId id : region.old_ids) old_.append(changeable(doc_, id));
    for (const NodeId id : region.new_ids) changeable(context.revised, id);
    for (const NodeId id : region.new_ids) {
      Document& paragraph = revised_.emplace_back(context.revised.subtree(id));
      expand_links(paragraph, paragraph.root(), context.new_links);
      new_.append(text::paragraph(paragraph, paragraph.root(), text::View::current, text::Detail::text));
    }
    if (region.followed) {
      old_.append_follower();
      new_.append_follower();
    }
    find_places(region);
  }

  /// From the last change to the first, so that none moves the offsets or the places of those still to come.
  void replace_words(revisions::Metadata& metadata) {
    const std::vector<Hunk> changes = opcodes(old_.text(), new_.text());
    for (const Hunk& change : std::views::reverse(changes)) {
      const std::vector<text::Line> lines = inserted_lines(change);
      revisions::apply_replacement(doc_, doc_.root(), select(change, lines.size()), lines, metadata);
    }
  }

  std::span<Document> revised() noexcept { return revised_; }

 private:
  void find_places(const Region& region) {
    const std::size_t count = region.old_ids.size() + (region.followed ? 1 : 0);
    const std::span<const NodeId> children = doc_.children(container_);
    for (std::size_t index = region.index; places_.size() < count; ++index) {
      if (doc_.is(children[index], ns::w, "p")) places_.push_back(index);
    }
  }

  std::vector<text::Line> inserted_lines(const Hunk& change) {
    std::vector<text::Line> lines;
    for (const std::size_t line : new_.lines(change.new_start, change.new_end)) {
      const std::size_t base = new_.start(line);
      const std::size_t start = std::max(change.new_start, base) - base;
      const std::size_t end = std::min(change.new_end, new_.end(line)) - base;
      lines.push_back(start < end ? cut(revised_[line], start, end, text::InField::edit_result)
                                  : text::Line());
    }
    return lines;
  }

  text::Parts select(const Hunk& change, std::size_t line_count) const {
    std::vector<text::Row> rows;
    for (const std::size_t line : old_.lines(change.old_start, change.old_end)) {
      const NodeId paragraph = doc_.children(container_)[places_[line]];
      rows.push_back({paragraph, old_.start(line), text::paragraph(doc_, paragraph)});
    }
    text::Parts parts = text::prepare_parts(doc_, rows, change.old_start, change.old_end,
                                            line_count > 1 ? text::Lines::multiline : text::Lines::single);

    // Only words that take the place of a field's whole result, within its paragraph, keep the field.
    if (parts.row_by_row || change.new_start == change.new_end) {
      for (std::size_t row = 0; row < rows.size(); ++row) {
        text::Selection& selection = parts.selections[row];
        if (holds_whole_field(selection, rows[row].projection)) selection.mode = text::Mode::range;
      }
    }
    return parts;
  }

  Document& doc_;
  NodeId container_;
  Passage old_;
  Passage new_;
  std::vector<std::size_t> places_;  ///< The child position of each line of `old_`.
  std::vector<Document> revised_;    ///< A private copy of each new paragraph, with its links expanded.
};

}  // namespace

void region_diff(const Context& context, const Region& region, revisions::Metadata& metadata) {
  Redline redline(context, region);
  redline.replace_words(metadata);
  pair_properties(context, region, redline.revised(), metadata);
}

}  // namespace tavix::compare
