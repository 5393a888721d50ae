// The edits of a `Document` that change its shape.

#include <algorithm>
#include <iterator>
#include <utility>
#include <variant>

#include "platform/containers.hpp"
#include "xml/document.hpp"
#include "xml/inherited_context.hpp"
#include "xml/limits.hpp"

namespace tavix::xml {
namespace {

void check_not_inside(NodeId holder, std::span<const NodeId> moved) {
  if (contains(moved, holder)) throw Error::invalid("Cannot move a node into itself or its descendant");
}

}  // namespace

template <class Kind>
NodeId Document::append_node(std::optional<NodeId> parent, Kind&& kind, std::size_t context) {
  capacity(1);
  check_insertion(parent, 0);
  const auto id = static_cast<NodeId>(nodes_.size());
  nodes_.emplace_back(parent, std::forward<Kind>(kind));
  touched(id);
  push_child(parent, id);
  context_size_ += context;
  return id;
}

NodeId Document::add(std::optional<NodeId> parent, NodeKind kind) {
  if (Element* element = std::get_if<Element>(&kind)) return add(parent, std::move(*element));
  return append_node(parent, std::move(kind), 0);
}

NodeId Document::add(std::optional<NodeId> parent, Element element) {
  capacity(1);
  check_insertion(parent, 0);
  if (parent) fit_under(*parent, element);
  return add_parsed(parent, std::move(element));
}

NodeId Document::add_parsed(std::optional<NodeId> parent, Element element) {
  const std::size_t context = element.namespaces.context_size();
  return append_node(parent, std::move(element), context);
}

void Document::fit_under(NodeId parent, Element& element) {
  check_depth(depth(parent) + 1);
  // As a reading of the element would: its parent's list, with what the element binds otherwise declared on
  // it.
  const Bindings& outer = at(parent).element()->namespaces;
  const auto is_in_scope = [&](const Binding& binding) { return outer.contains(binding); };
  if (element.namespaces == outer || std::ranges::all_of(element.namespaces, is_in_scope)) {
    element.namespaces = outer;
  } else {
    std::vector<Binding> declared;
    std::ranges::remove_copy_if(element.namespaces, std::back_inserter(declared), is_in_scope);
    element.namespaces = outer.with(declared);
  }
  check_context_size(context_size_ + element.namespaces.context_size());
}

void Document::insert_children(std::optional<NodeId> parent, std::size_t index, std::span<const NodeId> ids) {
  const bool recorded = records_list(parent);
  if (recorded) undo_->make_room();
  content_mut(parent).insert(index, ids, arena_);
  if (recorded) {
    undo_->entries.emplace_back(UndoLog::Inserted{
        {parent, static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(ids.size())}});
  }
}

void Document::erase_child(std::optional<NodeId> parent, std::size_t index) {
  ChildList& list = content_mut(parent);
  if (records_list(parent)) {
    undo_->make_room();
    undo_->entries.emplace_back(
        UndoLog::Erased{parent, static_cast<std::uint32_t>(index), list.ids()[index]});
  }
  list.erase(index);
}

void Document::erase_vacant(std::optional<NodeId> parent) {
  ChildList& list = content_mut(parent);
  const auto is_vacant = [this](NodeId child) { return !at(child).is_live(); };
  if (records_list(parent)) {
    // Last first, so that undoing them in reverse puts each back at the index it had.
    const std::span<const NodeId> children = list.ids();
    for (std::size_t index = children.size(); index-- > 0;) {
      if (!is_vacant(children[index])) continue;
      undo_->make_room();
      undo_->entries.emplace_back(
          UndoLog::Erased{parent, static_cast<std::uint32_t>(index), children[index]});
    }
  }
  list.erase_if(is_vacant);
}

void Document::set_parent(NodeId id, NodeId parent) {
  if (records(id)) {
    undo_->make_room();
    undo_->entries.emplace_back(UndoLog::Parent{id, at(id).parent_});
  }
  at(id).parent_ = parent;
}

NodeId Document::insert_kind(NodeId parent, std::size_t index, NodeKind kind) {
  check_insertion(parent, index);
  const NodeId id = add(parent, std::move(kind));
  move_last_to(parent, 1, index);
  return id;
}

void Document::move_last_to(std::optional<NodeId> parent, std::size_t count, std::size_t index) {
  const bool recorded = records_list(parent);
  if (recorded) undo_->make_room();
  const std::span<NodeId> tail = content_mut(parent).ids().subspan(index);
  std::ranges::rotate(tail, tail.last(count).begin());
  if (recorded) {
    undo_->entries.emplace_back(
        UndoLog::Rotated{{parent, static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(count)}});
  }
}

void Document::append_text(std::optional<NodeId> parent, std::string_view text) {
  const std::span<const NodeId> siblings = content(parent);
  if (!siblings.empty() && at(siblings.back()).text() != nullptr) {
    const NodeId last = siblings.back();
    save_kind(last);
    ++revision_;
    touched(last);
    std::get<Text>(at(last).kind_).value.append_in(arena_, text);
  } else {
    add(parent, Text{TreeString::in(arena_, text)});
  }
}

NodeId Document::import(const Document& source, NodeId id, std::optional<NodeId> parent) {
  expect(&source != this, "A subtree is imported from another document");
  const Node& original = source.node(id);
  NodeKind kind = copied(original.kind());
  const Element* element = std::get_if<Element>(&kind);
  const std::size_t context = element != nullptr ? element->namespaces.context_size() : 0;
  const NodeId copy = append_node(parent, std::move(kind), context);
  at(copy).children_.reserve(original.children().size(), arena_);
  for (const NodeId child : original.children()) import(source, child, copy);
  return copy;
}

Document Document::subtree(NodeId id) const {
  Document copy;
  copy.import(*this, id, std::nullopt);
  return copy;
}

std::size_t Document::check_placement(const Document& source, std::span<const NodeId> ids,
                                      std::optional<NodeId> parent, std::size_t index) const {
  check_insertion(parent, index);
  const std::size_t parent_depth = parent ? depth(*parent) : 0;
  std::size_t count = 0;
  for (const NodeId id : ids) count += source.subtree_size(id, parent_depth);
  capacity(count);
  return count;
}

void Document::check_context(const Document& source, std::span<const NodeId> ids,
                             std::optional<NodeId> parent, std::size_t count, std::size_t freed,
                             const Inherit* inherit) const {
  const Bindings* outer = parent ? &element(*parent).namespaces : nullptr;
  const std::size_t kept = context_size_ - freed;
  // A copy holds at most the bindings of its new parent and those of every element of its document.
  const std::size_t most = count * ((outer != nullptr ? outer->context_size() : 0) + source.context_size());
  if (kept + most <= max_context_bytes) return;
  check_context_size(kept + (inherit != nullptr ? inherited_context_size(source, ids, outer, *inherit)
                                                : inherited_context_size(source, ids, outer)));
}

void Document::check_import(const Document& source, std::span<const NodeId> ids, std::optional<NodeId> parent,
                            std::size_t index, std::size_t freed) const {
  check_context(source, ids, parent, check_placement(source, ids, parent, index), freed, nullptr);
}

void Document::check_copies(const Document& source, std::span<const NodeId> ids, std::optional<NodeId> parent,
                            std::size_t index, std::size_t freed) {
  const std::size_t count = check_placement(source, ids, parent, index);
  // The lists reckoned here come from the store that the copies then take theirs from.
  const Inherit inherit = [this](const Bindings& own, const Bindings& outer) {
    return inherited(own, outer);
  };
  check_context(source, ids, parent, count, freed, &inherit);
}

NodeId Document::import_at(const Document& source, NodeId id, NodeId parent, std::size_t index) {
  return import_all_at(source, {&id, 1}, parent, index).front();
}

std::vector<NodeId> Document::import_all_at(const Document& source, std::span<const NodeId> ids,
                                            std::optional<NodeId> parent, std::size_t index) {
  check_copies(source, ids, parent, index);
  return place_copies(source, ids, parent, index);
}

std::vector<NodeId> Document::place_copies(const Document& source, std::span<const NodeId> ids,
                                           std::optional<NodeId> parent, std::size_t index) {
  std::vector<NodeId> copies;
  copies.reserve(ids.size());
  for (const NodeId id : ids) {
    copies.push_back(import(source, id, parent));
    inherit_namespaces(copies.back());
  }
  move_last_to(parent, copies.size(), index);
  return copies;
}

NodeId Document::copy(NodeId id, NodeId parent, std::size_t index) {
  check_copies(*this, {&id, 1}, parent, index);
  const Document snapshot = subtree(id);
  return import_at(snapshot, parent, index);
}

void Document::check_move(std::span<const NodeId> ids, NodeId parent, std::size_t index) const {
  check_insertion(parent, index);
  check_not_inside(parent, ids);
  for (const NodeId ancestor : ancestors(parent)) check_not_inside(ancestor, ids);
  const std::size_t parent_depth = depth(parent);
  for (const NodeId id : ids) subtree_size(id, parent_depth);
}

void Document::move_node(NodeId id, NodeId parent, std::size_t index) {
  check_move({&id, 1}, parent, index);
  const Position old = position(id);
  erase_child(old.parent, old.index);
  if (old.parent == parent && old.index < index) --index;
  attach({&id, 1}, parent, index);
}

void Document::move_nodes(std::span<const NodeId> ids, NodeId parent, std::size_t index) {
  check_move(ids, parent, index);
  const std::vector<NodeId> moved = to_vector(ids);
  // Sorted rather than hashed: most moves take a few nodes, for which a hash set costs more than the move,
  // and a large one still sorts in n log n.
  std::vector<NodeId> leaving = moved;
  std::ranges::sort(leaving);
  expect(std::ranges::adjacent_find(leaving) == leaving.end(), "Nodes that move together are distinct");
  if (std::ranges::any_of(moved, [&](NodeId id) { return at(id).parent() == parent; })) {
    index -= std::ranges::count_if(children(parent).first(index),
                                   [&](NodeId id) { return std::ranges::binary_search(leaving, id); });
  }
  detach(moved);
  attach(moved, parent, index);
}

void Document::attach(std::span<const NodeId> ids, NodeId parent, std::size_t index) {
  insert_children(parent, index, ids);
  for (const NodeId id : ids) {
    set_parent(id, parent);
    touched(id);  // A reader may care where a node stands, not only what its parents hold.
  }
  for (const NodeId id : ids) inherit_namespaces(id);
  // Under a parent with more bindings, the moved elements carry more; the transaction undoes a move too wide.
  check_context_size(context_size_);
}

void Document::detach(std::span<const NodeId> ids) {
  std::vector<std::optional<NodeId>> parents;
  for (const NodeId id : ids) {
    if (!at(id).is_live()) continue;
    // Siblings usually come together: their parent is listed once for them all.
    if (parents.empty() || parents.back() != at(id).parent()) parents.push_back(at(id).parent());
    set_parent(id, Node::vacant);
  }
  if (parents.size() > 1) {
    std::ranges::sort(parents);
    parents.erase(std::ranges::unique(parents).begin(), parents.end());
  }
  for (const std::optional<NodeId> parent : parents) {
    erase_vacant(parent);
  }
}

void Document::check_removal(NodeId id) const {
  if (id == root_) throw Error::invalid("Cannot delete the document element");
  check_live(id);
}

void Document::remove(NodeId id) {
  check_removal(id);
  const Position old = position(id);
  erase_child(old.parent, old.index);
  drop_subtree(id);
}

void Document::remove_all(std::span<const NodeId> ids) {
  for (const NodeId id : ids) check_removal(id);
  const std::vector<NodeId> removed = to_vector(ids);
  detach(removed);
  for (const NodeId id : removed) drop_subtree(id);
}

void Document::drop_subtree(NodeId id) {
  if (const Element* element = at(id).element()) context_size_ -= element->namespaces.context_size();
  ++revision_;
  touched(id);
  if (!records(id)) {
    Node dropped = std::exchange(at(id), Node());
    for (const NodeId child : dropped.children()) drop_subtree(child);
    dropped.children_.release_to(arena_);
    release_kind(dropped.kind_);
    return;
  }
  // Kept whole, to be put back or given back to the arena when the transaction ends. The entry is found
  // again for each child, since dropping that child may move the log.
  undo_->make_room();
  const std::size_t entry = undo_->entries.size();
  undo_->entries.emplace_back(UndoLog::Dropped{id, std::exchange(at(id), Node())});
  const auto child_count = std::get<UndoLog::Dropped>(undo_->entries[entry]).old.children().size();
  for (std::size_t index = 0; index < child_count; ++index) {
    drop_subtree(std::get<UndoLog::Dropped>(undo_->entries[entry]).old.children()[index]);
  }
}

void Document::replace_kind(NodeId id, NodeKind kind) {
  if (records(id) && !undo_->changed_kinds.contains(id)) {
    undo_->make_room();
    undo_->changed_kinds.insert(id);
    undo_->entries.emplace_back(UndoLog::Kind{id, std::move(at(id).kind_)});
  } else {
    release_kind(at(id).kind_);
  }
  at(id).kind_ = std::move(kind);
}

void Document::save_kind(NodeId id) {
  if (!records(id) || undo_->changed_kinds.contains(id)) return;
  undo_->make_room();
  undo_->changed_kinds.insert(id);
  undo_->entries.emplace_back(UndoLog::Kind{id, copied(at(id).kind_)});
}

void Document::release_kind(NodeKind& kind) noexcept {
  if (Element* element = std::get_if<Element>(&kind)) {
    for (Attribute& attribute : element->attributes) attribute.value.release_to(arena_);
    element->attributes.release_to(arena_);
  } else if (Text* text = std::get_if<Text>(&kind)) {
    text->value.release_to(arena_);
  }
}

NodeKind Document::copied(const NodeKind& kind) {
  if (const Element* element = std::get_if<Element>(&kind)) {
    const auto copy = [this](const Attribute& attribute) {
      return Attribute{attribute.name, TreeString::in(arena_, attribute.value)};
    };
    return Element{element->name, AttributeList::copied_in(arena_, element->attributes, copy),
                   element->namespaces};
  }
  if (const Text* text = std::get_if<Text>(&kind)) return Text{TreeString::in(arena_, text->value)};
  return kind;
}

std::vector<NodeId> Document::replace_node(NodeId id, const Document& source, std::span<const NodeId> ids) {
  const Position old = position(id);
  // Left where it stands, the old subtree keeps its own bindings: what it holds now is what it frees.
  const std::size_t freed = inherited_context_size(*this, {&id, 1}, nullptr);
  check_copies(source, ids, old.parent, old.index + 1, freed);
  std::vector<NodeId> copies = place_copies(source, ids, old.parent, old.index + 1);
  erase_child(old.parent, old.index);
  drop_subtree(id);
  if (!old.parent) set_root();
  return copies;
}

void Document::replace_content(const Document& source) {
  Document fresh;
  fresh.nodes_.resize(nodes_.size());
  fresh.declaration_ = source.declaration_;
  fresh.revision_ = revision_ + 1;
  for (const NodeId id : source.sequence()) fresh.import(source, id, std::nullopt);
  fresh.set_root();
  *this = std::move(fresh);
}

}  // namespace tavix::xml
