#include "definitions/styles.hpp"

#include <algorithm>
#include <array>

#include "definitions/additions.hpp"
#include "definitions/markup.hpp"
#include "definitions/parts.hpp"
#include "definitions/style_index.hpp"
#include "platform/containers.hpp"
#include "text/word.hpp"
#include "xml/parser.hpp"

namespace tavix::definitions {
namespace {

/// What a style of one kind applies to, and the path from there to the element that names the style.
struct StyleTarget {
  std::string_view kind;
  std::string_view element;
  std::string_view properties;
  std::string_view reference;
};

constexpr auto style_targets = std::to_array<StyleTarget>({
    {"paragraph", "p", "pPr", "pStyle"},
    {"character", "r", "rPr", "rStyle"},
    {"table", "tbl", "tblPr", "tblStyle"},
});

const StyleTarget& style_target(std::string_view kind) {
  const auto* const found = std::ranges::find(style_targets, kind, &StyleTarget::kind);
  if (found == style_targets.end()) throw Error::invalid("Style kind must be paragraph, character or table");
  return *found;
}

std::string_view kind_of(const Document& doc, NodeId style) {
  return doc.attribute(style, ns::w, "type").value_or("paragraph");
}

std::optional<std::string_view> name_of(const Document& doc, NodeId style) {
  const std::optional<NodeId> name = text::unique_child(doc, style, "name");
  return name ? text::word_attribute(doc, *name, "val") : std::nullopt;
}

/// The one style of those found. `criterion` names what several of them would have in common.
std::optional<NodeId> only_style(const xml::NameCensus::Held& found, std::string_view criterion) {
  if (found.count > 1) throw Error::invalid("Multiple style {}", criterion);
  return found.count == 0 ? std::nullopt : std::optional(found.any);
}

std::optional<NodeId> style_lookup(const Document& doc, std::string_view style_id) {
  return only_style(StyleIndex::styles_with_id(doc, style_id), "IDs");
}

/// The style with that display name and kind, found as a walk through the styles in document order would.
std::optional<NodeId> style_named(const Document& doc, std::string_view display_name,
                                  std::optional<std::string_view> kind) {
  using Candidates = std::optional<xml::NameCensus::Held>;
  const Candidates candidates = StyleIndex::with(
      doc, [] { return Candidates(); },
      [&](const StyleIndex& styles) -> Candidates {
        const std::optional<std::vector<NodeId>> named = styles.with_name(display_name);
        if (!named) return std::nullopt;
        xml::NameCensus::Held matches;
        for (const NodeId id : *named) {
          if ((!kind || styles.kind(id) == *kind) && matches.count++ == 0) matches.any = id;
        }
        return matches;
      });
  if (candidates) return only_style(*candidates, "names");
  // A style with several names fails the walk where it stands, unless a second match comes first.
  return find_only(
      doc.children(doc.root()),
      [&](NodeId id) {
        return doc.is(id, ns::w, "style") && name_of(doc, id) == display_name &&
               (!kind || kind_of(doc, id) == *kind);
      },
      [] { return Error::invalid("Multiple style names"); });
}

/// The style that `search(const Document&)` finds in the styles part, if there is such a part.
template <class Search>
std::optional<Style> search_styles(const Package& package, Search search) {
  const std::optional<Xml> part = part_xml(package, styles_part);
  const std::optional<NodeId> found = part ? search(*part->read()) : std::nullopt;
  if (!found) return std::nullopt;
  return Style{package, *part, *found};
}

std::optional<NodeId> style_lookup(const std::optional<Xml>& part, std::string_view style_id) {
  return part ? style_lookup(*part->read(), style_id) : std::nullopt;
}

std::string kind_of_base(const std::optional<Xml>& part, std::string_view style_id) {
  const std::optional<NodeId> base = style_lookup(part, style_id);
  if (!base) throw Error::missing("{}", style_id);
  return std::string(kind_of(*part.value().read(), *base));
}

void check_id_is_free(const Document& doc, std::string_view style_id) {
  if (StyleIndex::styles_with_id(doc, style_id).count > 0) throw Error::invalid("Style ID already exists");
}

void append_properties(Document& style, std::string_view name, const std::vector<Bytes>& fragments) {
  if (fragments.empty()) return;
  const NodeId properties = append(style, style.root(), name);
  for (const Bytes& fragment : fragments) {
    const Document property = xml::parse(fragment.view());
    style.import(property, properties);
  }
}

Document custom_style(std::string_view style_id, std::string_view name, std::string_view kind,
                      std::optional<std::string_view> based_on) {
  Document style = text::word_document("style");
  const NodeId root = style.root();
  set_word_attribute(style, root, "type", kind);
  set_word_attribute(style, root, "styleId", style_id);
  set_word_attribute(style, root, "customStyle", "1");
  append_value(style, root, "name", name);
  if (based_on) append_value(style, root, "basedOn", *based_on);
  return style;
}

}  // namespace

std::optional<std::string> Style::id() const { return xml.attribute(node_id, ns::w, "styleId"); }

std::string Style::kind() const { return std::string(kind_of(*xml.read(), node_id)); }

std::optional<std::string> Style::name() const {
  return std::optional<std::string>(name_of(*xml.read(), node_id));
}

void Style::apply(const Xml& tree, NodeId target) const {
  package.owner(tree);
  const std::string style_id = id().value_or("");
  if (style_id.empty()) throw Error::invalid("Style has no styleId");
  const StyleTarget& required = style_target(kind());

  tree.edit([&](Document& doc) {
    if (!doc.is(target, ns::w, required.element)) {
      throw Error::invalid("{} style requires a w:{}", required.kind, required.element);
    }
    set_value(doc, ensure(doc, target, required.properties), required.reference, style_id);
  });
}

Document new_style(PackageData& data, std::string_view style_id, std::optional<std::string_view> display_name,
                   std::string_view kind, std::optional<std::string_view> based_on,
                   const std::vector<Bytes>& paragraph, const std::vector<Bytes>& run) {
  if (style_id.empty()) throw Error::invalid("style_id requires a nonempty string");
  const StyleTarget& target = style_target(kind);
  const std::optional<Xml> existing = part_xml(data, styles_part);
  if (existing) check_id_is_free(*existing->read(), style_id);
  if (based_on && kind_of_base(existing, *based_on) != kind) {
    throw Error::invalid("Base style must have the same kind");
  }
  if (target.element == "r" && !paragraph.empty()) {
    throw Error::invalid("Character styles cannot have paragraph properties");
  }

  Document style = custom_style(style_id, display_name.value_or(style_id), kind, based_on);
  append_properties(style, "pPr", paragraph);
  append_properties(style, "rPr", run);
  return style;
}

Style style_add(const Package& package, std::string_view style_id,
                std::optional<std::string_view> display_name, std::string_view kind,
                std::optional<std::string_view> based_on, const std::vector<Bytes>& paragraph,
                const std::vector<Bytes>& run) {
  return package.lock([&](PackageData& data) {
    Additions additions(data);
    additions.plan(styles_part, new_style(data, style_id, display_name, kind, based_on, paragraph, run));
    const auto [part, style] = additions.write().front();
    return Style{package, part, style};
  });
}

bool has_style(PackageData& data, std::string_view style_id) {
  return style_lookup(part_xml(data, styles_part), style_id).has_value();
}

Style style_get(const Package& package, std::string_view style_id) {
  std::optional<Style> style =
      search_styles(package, [&](const Document& doc) { return style_lookup(doc, style_id); });
  if (!style) throw Error::missing("{}", style_id);
  return *std::move(style);
}

std::optional<Style> style_find(const Package& package, std::string_view display_name,
                                std::optional<std::string_view> kind) {
  return search_styles(package, [&](const Document& doc) { return style_named(doc, display_name, kind); });
}

std::vector<Style> style_items(const Package& package) {
  return handles_in<Style>(package, styles_part, "style");
}

}  // namespace tavix::definitions
