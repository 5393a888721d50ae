#include "compare/region.hpp"

#include <algorithm>
#include <ranges>
#include <span>
#include <vector>

#include "compare/cut.hpp"
#include "compare/opcodes.hpp"
#include "compare/pairing.hpp"
#include "compare/passage.hpp"
#include "compare/settlement.hpp"
#include "revisions/replacement.hpp"
#include "text/word.hpp"

namespace tavix::compare {
namespace {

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

bool inserts(const Hunk& change) noexcept { return change.new_start < change.new_end; }

/// One region while its words are replaced.
class Redline {
 public:
  Redline(const Context& context, const Region& region) : doc_(context.copy), region_(region) {
    for (const NodeId id : region.old_ids) expand_links(doc_, id, context.old_links);
    for (const NodeId id : region.old_ids) old_.append(id, changeable(doc_, id));
    for (const NodeId id : region.new_ids) changeable(context.revised, id);
    copy_new_paragraphs(context);
    if (region.followed) {
      old_.append_follower();
      new_.append_follower();
    }
  }

  /// From the last change to the first, so that none moves the offsets or the places of those still to come.
  void replace_words(revisions::Metadata& metadata) {
    const std::vector<Hunk> changes = opcodes(old_.text(), new_.text());
    Slicer old_slicer(doc_);
    Slicer new_slicer(revised_);
    old_.slice(old_slicer, to_vector(changes | std::views::transform(&Hunk::old_start)));
    new_.slice(new_slicer,
               to_vector(changes | std::views::filter(inserts) | std::views::transform(&Hunk::new_start)));
    find_places();

    for (const Hunk& change : std::views::reverse(changes)) {
      const std::vector<text::Line> lines = inserted_lines(change);
      revisions::apply_replacement(doc_, doc_.root(), select(change, lines.size()), lines, metadata,
                                   deleted_references);
    }
    old_slicer.rejoin();
    new_slicer.rejoin();
    if (!old_.keeps_breaks_apart(changes, new_)) throw_paragraph_count();
  }

  Document& revised() noexcept { return revised_; }

 private:
  void copy_new_paragraphs(const Context& context) {
    if (region_.new_ids.empty()) return;
    revised_ = text::shell(context.revised, context.revised.parent(region_.new_ids.front()), region_.new_ids);
    for (const NodeId id : to_vector(revised_.children(revised_.root()))) {
      expand_links(revised_, id, context.new_links);
      new_.append(id, text::paragraph(revised_, id, text::View::current, text::Detail::text));
    }
  }

  void find_places() {
    const std::span<const NodeId> children = doc_.children(region_.container);
    for (std::size_t index = region_.index; places_.size() < old_.line_count(); ++index) {
      if (doc_.is(children[index], ns::w, "p")) places_.push_back(index);
    }
  }

  std::vector<text::Line> inserted_lines(const Hunk& change) {
    std::vector<text::Line> lines;
    for (const std::size_t line : new_.lines(change.new_start, change.new_end)) {
      const auto [paragraph, base] = new_.line(line);
      const std::size_t start = std::max(change.new_start, base) - base;
      const std::size_t end = std::min(change.new_end, new_.end(line)) - base;
      lines.push_back(start < end ? cut(revised_, paragraph, start, end, text::InField::edit_result)
                                  : text::Line());
    }
    return lines;
  }

  text::Parts select(const Hunk& change, std::size_t line_count) const {
    std::vector<text::Row> rows;
    for (const std::size_t line : old_.lines(change.old_start, change.old_end)) {
      const NodeId paragraph = doc_.children(region_.container)[places_[line]];
      rows.push_back({paragraph, old_.line(line).start, text::paragraph(doc_, paragraph)});
    }
    text::Parts parts = text::prepare_parts(doc_, rows, change.old_start, change.old_end,
                                            line_count > 1 ? text::Lines::multiline : text::Lines::single);

    // Only words that take the place of a field's whole result, within its paragraph, keep the field.
    if (parts.row_by_row || !inserts(change)) {
      for (std::size_t row = 0; row < rows.size(); ++row) {
        text::Selection& selection = parts.selections[row];
        if (holds_whole_field(selection, rows[row].projection)) selection.mode = text::Mode::range;
      }
    }
    return parts;
  }

  Document& doc_;
  const Region& region_;
  Passage old_;
  Passage new_;
  std::vector<std::size_t> places_;  ///< The child position of each line of `old_`.
  Document revised_;                 ///< Its root holds copies of the new paragraphs, with links expanded.
};

}  // namespace

void region_diff(const Context& context, const Region& region, revisions::Metadata& metadata) {
  Redline redline(context, region);
  redline.replace_words(metadata);
  pair_properties(context, region, redline.revised(), metadata);
}

}  // namespace tavix::compare
