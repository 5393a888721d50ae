#include "comments/roots.hpp"

#include <algorithm>

#include "definitions/parts.hpp"
#include "text/word.hpp"
#include "xml/characters.hpp"

namespace tavix::comments {
namespace {

struct Layout {
  std::string_view part_type;
  std::string_view uri;
  std::string_view prefix;
  std::string_view record;
};

/// In the order of `Kind`.
constexpr auto layouts = std::to_array<Layout>({
    {"WordprocessingCommentsPart", ns::w, "w", "comment"},
    {"WordprocessingCommentsExPart", ns::w15, "w15", "commentEx"},
    {"WordprocessingCommentsIdsPart", ns::w16cid, "w16cid", "commentId"},
    {"WordCommentsExtensiblePart", ns::w16cex, "w16cex", "commentExtensible"},
});

const Layout& layout_of(Kind kind) noexcept { return layouts[static_cast<std::size_t>(kind)]; }

/// A name in the namespace of a part. Records share their names, which makes reading all of them cheap.
const xml::Name& name_in(Kind kind, std::string_view local) {
  thread_local std::map<std::pair<Kind, std::string>, xml::Name> names;
  const Layout& layout = layout_of(kind);
  return names.try_emplace({kind, std::string(local)}, layout.uri, local, layout.prefix).first->second;
}

Index index_by_key(const Document& doc) {
  Index index;
  for (const NodeId id : text::children_named(doc, doc.root(), "comment")) index.add(key_of(doc, id), id);
  return index;
}

Index index_by_attribute(const Document& doc, std::string_view uri, std::string_view local) {
  Index index;
  for (const NodeId id : doc.element_children(doc.root())) {
    index.add(doc.attribute(id, uri, local).value_or(""), id);
  }
  return index;
}

void take_id(LinkageIds& ids, const xml::Attribute& attribute) {
  const auto& [name, value] = attribute;
  if (name.local() == "paraId" || name.local() == "paraIdParent") {
    if (name.in(ns::w14) || name.in(ns::w15) || name.in(ns::w16cid)) ids.paragraph.take(value);
  } else if (name.local() == "durableId") {
    if (name.in(ns::w16cid) || name.in(ns::w16cex)) ids.durable.take(value);
  }
}

}  // namespace

std::string_view part_type(Kind kind) noexcept { return layout_of(kind).part_type; }

Document new_record(Kind kind, Attributes attributes) {
  Document record = Document::from_element(xml::Element::declaring(name_in(kind, layout_of(kind).record)));
  for (const auto& [local, value] : attributes) {
    xml::check_attribute_value(value);
    record.element_mut(record.root()).attributes.push_back({name_in(kind, local), std::string(value)});
  }
  return record;
}

Roots::Roots(PackageData& data) {
  std::ranges::transform(layouts, trees_.begin(),
                         [&](const Layout& layout) { return definitions::part_xml(data, layout.part_type); });
}

const Index& Roots::keys() {
  if (!keys_) keys_ = has(Kind::comments) ? index_by_key(*(*this)[Kind::comments].read()) : Index();
  return *keys_;
}

const Index& Roots::index(Kind kind, std::string_view local) {
  const auto [entry, is_new] = indexes_.try_emplace({kind, std::string(local)});
  if (is_new && has(kind)) {
    entry->second = index_by_attribute(*(*this)[kind].read(), layout_of(kind).uri, local);
  }
  return entry->second;
}

std::optional<std::string> Roots::attribute(Kind kind, NodeId record, std::string_view local) const {
  return (*this)[kind].attribute(record, layout_of(kind).uri, local);
}

LinkageIds Roots::linkage_ids() const {
  LinkageIds ids;
  for (const std::optional<Xml>& part : trees_) {
    if (!part) continue;
    const xml::XmlRead doc = part->read();
    for (const NodeId id : doc->descendants(doc->root())) {
      for (const xml::Attribute& attribute : doc->element(id).attributes) take_id(ids, attribute);
    }
  }
  return ids;
}

}  // namespace tavix::comments
