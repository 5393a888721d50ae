#include "definitions/style_index.hpp"

#include <algorithm>

#include "text/word.hpp"

namespace tavix::definitions {
namespace {

std::optional<std::string> owned(std::optional<std::string_view> text) {
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

bool is_style(const Document& doc, NodeId id) {
  return doc.is(id, ns::w, "style") && doc.parent(id) == doc.root();
}

}  // namespace

xml::NameCensus::Held StyleIndex::styles_with_id(const Document& doc, std::string_view id) {
  const auto walk = [&] {
    xml::NameCensus::Held found;
    for (const NodeId style : doc.children(doc.root())) {
      if (doc.is(style, ns::w, "style") && text::word_attribute(doc, style, "styleId") == id) {
        if (found.count++ == 0) found.any = style;
      }
    }
    return found;
  };
  return with(doc, walk, [&](const StyleIndex& index) { return index.id_census_.held(id); });
}

bool StyleIndex::operator==(const StyleIndex& other) const {
  const auto text = [](const std::string* kept) {
    return kept == nullptr ? std::nullopt : std::optional<std::string_view>(*kept);
  };
  bool same = true;
  std::size_t mine = 0;
  entries_.for_each([&](NodeId style, const Entry& entry) {
    ++mine;
    const Entry* theirs = other.entries_.find(style);
    same = same && theirs != nullptr && text(entry.id) == text(theirs->id) &&
           text(entry.name) == text(theirs->name) && entry.kind == theirs->kind &&
           entry.has_several_names == theirs->has_several_names;
  });
  std::size_t theirs = 0;
  other.entries_.for_each([&](NodeId, const Entry&) { ++theirs; });
  return same && mine == theirs && several_names_ == other.several_names_ && id_census_ == other.id_census_ &&
         name_census_ == other.name_census_;
}

std::optional<std::vector<NodeId>> StyleIndex::with_name(std::string_view name) const {
  if (several_names_ > 0) return std::nullopt;
  return name_census_.holders(name);
}

std::string_view StyleIndex::kind(NodeId style) const {
  const std::optional<std::string>& kind = entries_.find(style)->kind;
  return kind ? std::string_view(*kind) : std::string_view("paragraph");
}

void StyleIndex::read(const Document& doc) {
  entries_.clear(doc.slot_count());
  several_names_ = 0;
  id_census_.clear();
  name_census_.clear();
  if (doc.find_element(doc.root()) == nullptr) return;
  const std::size_t children = doc.children(doc.root()).size();
  doc_children_ = children;
  id_census_.reserve(children);
  name_census_.reserve(children);
  for (const NodeId id : doc.children(doc.root())) {
    if (doc.is(id, ns::w, "style")) enter(doc, id);
  }
}

void StyleIndex::refresh(const Document& doc, NodeId id) {
  if (doc.find_element(id) == nullptr) {
    forget(id);  // Its parent is noted too.
  } else if (is_style(doc, id)) {
    enter(doc, id);
  } else {
    forget(id);
    // What a style holds, such as its `w:name`, says what the style is called.
    if (const std::optional<NodeId> parent = doc.parent(id); parent && is_style(doc, *parent)) {
      enter(doc, *parent);
    }
  }
}

void StyleIndex::enter(const Document& doc, NodeId style) {
  const std::optional<std::string_view> id = text::word_attribute(doc, style, "styleId");
  const std::optional<std::string_view> kind = text::word_attribute(doc, style, "type");
  std::optional<NodeId> name_element;
  bool has_several_names = false;
  for (const NodeId child : doc.children(style)) {
    if (!doc.is(child, ns::w, "name")) continue;
    has_several_names = name_element.has_value();
    if (has_several_names) break;
    name_element = child;
  }
  const std::optional<std::string_view> name =
      !has_several_names && name_element ? text::word_attribute(doc, *name_element, "val") : std::nullopt;

  if (const Entry* known = entries_.find(style)) {
    const auto same = [](const std::string* kept, std::optional<std::string_view> now) {
      return kept == nullptr ? !now : now == *kept;
    };
    if (same(known->id, id) && same(known->name, name) && known->kind == kind &&
        known->has_several_names == has_several_names) {
      return;  // Unchanged, which leaves the notes of the censuses in place.
    }
    forget(style);
  }
  if (has_several_names) ++several_names_;
  entries_.insert(style,
                  Entry{id ? &id_census_.add(*id, style) : nullptr,
                        name ? &name_census_.add(*name, style) : nullptr, owned(kind), has_several_names});
}

void StyleIndex::forget(NodeId style) {
  const Entry* found = entries_.find(style);
  if (found == nullptr) return;
  const Entry& entry = *found;
  if (entry.id) id_census_.remove(*entry.id, style);
  if (entry.name) name_census_.remove(*entry.name, style);
  if (entry.has_several_names) --several_names_;
  entries_.erase(style);
}

}  // namespace tavix::definitions
