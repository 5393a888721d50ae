#include "compare/pairing.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <ranges>
#include <string_view>
#include <vector>

#include "compare/cut.hpp"
#include "compare/settlement.hpp"
#include "compare/slices.hpp"
#include "revisions/formatting.hpp"
#include "revisions/properties.hpp"
#include "revisions/replacement.hpp"
#include "text/isolate.hpp"
#include "text/revision_markup.hpp"
#include "text/word.hpp"

namespace tavix::compare {
namespace {

/// The children of a `w:pPr` that a paragraph property change does not cover.
constexpr auto mark_and_section = std::to_array<std::string_view>({"rPr", "sectPr"});

/// The paragraphs of the copy that show one revised paragraph. All but the last have a deleted mark.
using Group = std::vector<NodeId>;

bool has_mark(const Document& doc, NodeId paragraph, std::string_view change) {
  return std::ranges::any_of(text::marks(doc, paragraph),
                             [&](NodeId mark) { return text::name(doc, mark) == change; });
}

std::vector<Group> groups(const Document& doc, const Region& region) {
  std::vector<Group> found;
  Group open;
  for (const NodeId id : doc.children(region.container).subspan(region.index)) {
    if (!doc.is(id, ns::w, "p")) continue;
    if (found.size() == region.new_ids.size()) {
      // The deleted paragraphs that end a region leave their field code to the one that follows.
      if (!has_mark(doc, id, "del") || !region.followed) break;
      if (text::paragraph(doc, id).has_partial_field()) refuse_fields();
      continue;
    }
    open.push_back(id);
    if (!has_mark(doc, id, "del")) found.push_back(std::exchange(open, {}));
  }
  if (found.size() != region.new_ids.size()) throw_paragraph_count();
  return found;
}

/// A new document whose root is a copy of the first Word child of that name, or else an empty element.
Document properties_document(const Document& doc, NodeId parent, std::string_view local, Skip skip = {}) {
  const std::optional<NodeId> properties = text::child(doc, parent, local);
  if (!properties) return text::word_document(local);
  std::vector<NodeId> children = to_vector(doc.children(*properties));
  std::erase_if(children, [&](NodeId id) { return contains(skip, text::name(doc, id)); });
  return text::shell(doc, properties, children);
}

std::optional<NodeId> paragraph_property(const Document& doc, NodeId paragraph, std::string_view local) {
  return text::child(doc, text::child(doc, paragraph, "pPr"), local);
}

/// The runs that stand directly in a paragraph and show text.
std::vector<text::Span> visible_runs(const Document& doc, const text::Projection& projection) {
  std::vector<text::Span> runs = projection.spans;
  std::erase_if(runs, [&](const text::Span& span) {
    return span.start == span.end || text::name(doc, span.node) != "r";
  });
  return runs;
}

/// What a paragraph that starts at `base` holds of fields that span paragraphs. It takes no tracked change.
std::vector<text::LooseCode> partial_fields(const text::Projection& projection, std::size_t base) {
  std::vector<text::LooseCode> found = projection.loose;
  for (const text::Field& field : projection.open) {
    found.push_back(
        {field.start, fmt::format("{{{}|{}", field.instruction, field.separate_node.has_value())});
  }
  for (text::LooseCode& each : found) each.offset += base;
  return found;
}

[[noreturn]] void refuse_mark_or_section() {
  throw Error::unsupported("Paragraph-mark and section property differences are unsupported");
}

/// One revised paragraph and the group that shows its text. No step changes that text.
class Pair {
 public:
  Pair(const Context& context, const Group& group, Document& revised, NodeId model,
       revisions::Metadata& metadata)
      : doc_(context.copy),
        keys_(context.keys),
        group_(group),
        revised_(revised),
        model_(model),
        metadata_(metadata) {}

  void track_paragraph_properties() {
    const NodeId paragraph = group_.back();
    const bool inserted = has_mark(doc_, paragraph, "ins");
    if (!inserted) {
      check_kept_mark(paragraph);
    } else if (paragraph_property(revised_, model_, "sectPr")) {
      refuse_mark_or_section();
    }

    if (keys_.props(doc_, paragraph, "pPr", mark_and_section) ==
        keys_.props(revised_, model_, "pPr", mark_and_section)) {
      return;
    }
    const Document properties = properties_document(revised_, model_, "pPr", mark_and_section);
    if (inserted) {
      set_untracked(paragraph, properties);
    } else {
      revisions::format(doc_, doc_.root(), paragraph, properties, metadata_);
    }
  }

  /// Replaces, as a whole, each field whose instruction changed.
  void track_fields() {
    const text::Projection revised = text::paragraph(revised_, model_);
    const std::vector<PlacedField> fields = matching_fields(revised);
    std::vector<const text::Field*> replaced;
    for (std::size_t index = 0; index < fields.size(); ++index) {
      const text::Field& field = revised.fields[index];
      if (form_data(doc_, fields[index].field) != form_data(revised_, field)) refuse_fields();
      const auto holds_it = [&](const text::Field* other) {
        return field.lies_within(other->start, other->end);
      };
      if (fields[index].field.instruction == field.instruction || std::ranges::any_of(replaced, holds_it)) {
        continue;
      }
      replace_field(fields[index], field);
      replaced.push_back(&field);
    }
  }

  /// Inserted runs have their formatting already; this is for those that were kept.
  void track_run_properties() {
    for (const auto& [paragraph, changes] : run_changes()) {
      Slicer slicer(doc_);
      const std::vector<Slice> slices =
          slicer.divide({paragraph, 0}, to_vector(changes | std::views::transform(&RunChange::start)));
      for (const RunChange& change : changes) format_runs(slices[slice_at(slices, change.start)], change);
      slicer.rejoin();
    }
  }

 private:
  struct PlacedField {
    NodeId paragraph;
    text::Field field;
  };

  /// A range of one paragraph of the group that is to be formatted like a revised run.
  struct RunChange {
    std::size_t start;
    std::size_t end;
    NodeId model;
  };

  struct RunChanges {
    NodeId paragraph;
    std::vector<RunChange> changes;
  };

  void check_kept_mark(NodeId paragraph) const {
    if (keys_.attrs(doc_, paragraph) != keys_.attrs(revised_, model_)) {
      throw Error::unsupported("Changed paragraph attributes are unsupported");
    }
    for (const std::string_view local : mark_and_section) {
      const auto key_in = [&](const Document& doc, NodeId owner) {
        const std::optional<NodeId> property = paragraph_property(doc, owner, local);
        return property ? keys_.key(doc, *property) : Key();
      };
      if (key_in(doc_, paragraph) != key_in(revised_, model_)) refuse_mark_or_section();
    }
  }

  /// For a paragraph with an inserted mark, whose properties go when the mark is rejected.
  void set_untracked(NodeId paragraph, const Document& properties) {
    const NodeId old = *text::unique_child(doc_, paragraph, "pPr");
    const NodeId fresh = doc_.import_at(properties, paragraph, doc_.position(old).index);
    revisions::supersede(doc_, old, fresh);
  }

  /// The fields of the group. Refuses unless they cover the same text as the revised ones.
  std::vector<PlacedField> matching_fields(const text::Projection& revised) const {
    std::vector<PlacedField> fields;
    std::vector<text::LooseCode> partial;
    std::size_t offset = 0;
    for (const NodeId paragraph : group_) {
      text::Projection projection = text::paragraph(doc_, paragraph);
      for (text::Field& field : projection.fields) {
        if (fields.size() == revised.fields.size()) refuse_fields();
        const text::Field& partner = revised.fields[fields.size()];
        if (offset + field.start != partner.start || offset + field.end != partner.end) refuse_fields();
        fields.push_back({paragraph, std::move(field)});
      }
      std::ranges::move(partial_fields(projection, offset), std::back_inserter(partial));
      offset += projection.length;
    }
    if (fields.size() != revised.fields.size() || partial != partial_fields(revised, 0)) refuse_fields();
    return fields;
  }

  /// What a form field holds beside its text, such as whether its box is checked.
  Key form_data(const Document& doc, const text::Field& field) const {
    const std::optional<NodeId> begin = text::child(doc, field.begin_node, "fldChar");
    return begin ? keys_.props(doc, *begin, "ffData") : Key();
  }

  void replace_field(const PlacedField& old, const text::Field& new_) {
    const text::Selection selection =
        text::preflight(doc_, old.paragraph, text::paragraph(doc_, old.paragraph), old.field.start,
                        old.field.end, text::Leniency::strict, text::InField::force_range);
    const text::Line line = cut(revised_, model_, new_.start, new_.end, text::InField::force_range);
    revisions::apply_replacement(doc_, doc_.root(), {.selections = {selection}, .row_by_row = false},
                                 {&line, 1}, metadata_, deleted_references);
  }

  void format_runs(Slice slice, const RunChange& change) {
    const Document properties = properties_document(revised_, change.model, "rPr");
    const text::Selection selection =
        text::preflight(doc_, slice.paragraph, text::paragraph(doc_, slice.paragraph),
                        change.start - slice.start, change.end - slice.start);
    for (const NodeId run : text::isolate(doc_, selection).nodes) {
      revisions::format(doc_, doc_.root(), run, properties, metadata_);
    }
  }

  std::vector<RunChanges> run_changes() const {
    const std::vector<text::Span> models = visible_runs(revised_, text::paragraph(revised_, model_));
    std::vector<RunChanges> found;
    std::size_t offset = 0;
    for (const NodeId paragraph : group_) {
      std::vector<RunChange> changes;
      const text::Projection projection = text::paragraph(doc_, paragraph);
      for (const text::Span& run : visible_runs(doc_, projection)) {
        auto model = std::ranges::upper_bound(models, offset + run.start, {}, &text::Span::end);
        for (; model != models.end() && model->start < offset + run.end; ++model) {
          if (same_formatting(run.node, model->node)) continue;
          changes.push_back({std::max(offset + run.start, model->start) - offset,
                             std::min(offset + run.end, model->end) - offset, model->node});
        }
      }
      if (!changes.empty()) found.push_back({paragraph, std::move(changes)});
      offset += projection.length;
    }
    return found;
  }

  bool same_formatting(NodeId run, NodeId model) const {
    if (keys_.attrs(doc_, run) != keys_.attrs(revised_, model)) {
      throw Error::unsupported("Changed attributes on retained runs are unsupported");
    }
    return keys_.props(doc_, run, "rPr") == keys_.props(revised_, model, "rPr");
  }

  Document& doc_;
  Keys& keys_;
  const Group& group_;
  Document& revised_;
  NodeId model_;  ///< The revised paragraph.
  revisions::Metadata& metadata_;
};

}  // namespace

void throw_paragraph_count() { throw Error::invalid("Comparison produced an unexpected paragraph count"); }

void refuse_fields() { throw Error::unsupported("Changed fields are unsupported"); }

void pair_properties(const Context& context, const Region& region, Document& revised,
                     revisions::Metadata& metadata) {
  const std::vector<Group> shown = groups(context.copy, region);
  for (std::size_t index = 0; index < shown.size(); ++index) {
    Pair pair(context, shown[index], revised, revised.children(revised.root())[index], metadata);
    pair.track_paragraph_properties();
    pair.track_fields();
    pair.track_run_properties();
  }
}

}  // namespace tavix::compare
