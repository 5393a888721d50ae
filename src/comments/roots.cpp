#include "comments/roots.hpp"

#include <algorithm>

#include "definitions/markup.hpp"
#include "definitions/parts.hpp"
#include "schema/order.hpp"
#include "text/word.hpp"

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

}  // namespace

std::string_view part_type(Kind kind) noexcept { return layout_of(kind).part_type; }

Document new_record(Kind kind, Attributes attributes) {
  const Layout& layout = layout_of(kind);
  Document record =
      Document::from_element(xml::Element::declaring({layout.uri, layout.record, layout.prefix}));
  for (const auto& [local, value] : attributes) record.set_attribute(record.root(), layout.uri, local, value);
  return record;
}

Roots::Roots(Package package) : package_(std::move(package)) {
  package_.lock([&](PackageData& data) {
    std::ranges::transform(layouts, trees_.begin(), [&](const Layout& layout) {
      return definitions::part_xml(data, layout.part_type);
    });
  });
}

const Index& Roots::keys() {
  if (!keys_) keys_ = has(Kind::comments) ? index_by_key(*(*this)[Kind::comments].read()) : Index();
  return *keys_;
}

const Index& Roots::index(Kind kind, std::string_view local) {
  const auto [entry, is_new] = indexes_.try_emplace({kind, std::string(local)});
  if (is_new && has(kind))
    entry->second = index_by_attribute(*(*this)[kind].read(), layout_of(kind).uri, local);
  return entry->second;
}

std::optional<std::string> Roots::attribute(Kind kind, NodeId record, std::string_view local) const {
  return (*this)[kind].attribute(record, layout_of(kind).uri, local);
}

IdAllocator Roots::para_ids() const {
  return allocator_avoiding({ns::w14, ns::w15, ns::w16cid}, {"paraId", "paraIdParent"});
}

IdAllocator Roots::durable_ids() const { return allocator_avoiding({ns::w16cid, ns::w16cex}, {"durableId"}); }

IdAllocator Roots::allocator_avoiding(Names uris, Names locals) const {
  IdAllocator ids(1);
  for (const std::optional<Xml>& part : trees_) {
    if (!part) continue;
    const xml::XmlRead doc = part->read();
    for (const NodeId id : doc->descendants(doc->root())) {
      for (const auto& [name, value] : doc->element(id).attributes) {
        if (is_one_of(name.local(), locals) && is_one_of(name.namespace_(), uris))
          ids.take(linkage_id(value, 16));
      }
    }
  }
  return ids;
}

void Roots::check_appendable(Kind kind) const {
  if (!has(kind)) return;
  const xml::XmlRead doc = (*this)[kind].read();
  schema::check_placeable(*doc, doc->root(), layout_of(kind).uri, layout_of(kind).record);
}

NodeId Roots::append(Kind kind, const Document& record) {
  std::optional<Xml>& part = trees_[static_cast<std::size_t>(kind)];
  if (!part) part = definitions::ensure_part_xml(package_, part_type(kind));
  return part->edit([&](Document& doc) { return definitions::insert_copy(doc, doc.root(), record); });
}

}  // namespace tavix::comments
