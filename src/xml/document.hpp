#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/blocks.hpp"
#include "platform/error.hpp"
#include "xml/annex.hpp"
#include "xml/arena.hpp"
#include "xml/inherited_context.hpp"
#include "xml/journal.hpp"
#include "xml/limits.hpp"
#include "xml/node.hpp"
#include "xml/undo_log.hpp"
#include "xml/walks.hpp"

namespace tavix::xml {

/// The XML declaration. Its version is always 1.0, and output is always UTF-8.
struct Declaration {
  std::optional<bool> standalone;
};

/// Where a node stands: among its parent's children of every kind, or among the top-level nodes.
struct Position {
  std::optional<NodeId> parent;
  std::size_t index = 0;
};

/// What an edit will add under one parent, for asking whether it fits before the edit begins.
struct Growth {
  std::size_t nodes = 0;  ///< The slots it will take.
  std::size_t elements =
      0;  ///< How many of them are elements that carry the bindings in scope at the parent alone.
  std::size_t context = 0;  ///< What the other elements add to the namespace context, when they carry more.
  std::size_t depth = 0;    ///< How many levels below the parent its deepest element stands; 0 for none.
};

/// Throws the `Stale` error for a node or tree that is gone.
[[noreturn]] void throw_stale();

/// An XML tree, as an arena of nodes that refer to each other by id. It has no lock; see `Xml`.
///
/// Unless it says otherwise, an operation throws `Stale` for an id that is not live, `Invalid` for a node of
/// the wrong kind or a broken limit, and `Index` for a position past the child count, having changed nothing.
///
/// The arena grows and child lists move: across an edit hold ids, never a reference, a view or an iterator.
class Document {
 public:
  /// An empty document. The first node added at the top level becomes its root.
  Document() = default;
  Document(Document&&) noexcept = default;
  Document& operator=(Document&& other) noexcept;
  ~Document() = default;
  static Document from_element(Element element);

  // Reading

  NodeId root() const noexcept { return root_; }
  /// The top-level nodes: the root, and the comments, instructions and white space around it.
  std::span<const NodeId> sequence() const noexcept { return sequence_.ids(); }
  /// One more than the highest id ever given out: the size of a table indexed by `slot_of`.
  std::size_t slot_count() const noexcept { return nodes_.size(); }
  /// The change counter. It moves with every edit, even one that leaves all as it was.
  std::uint64_t revision() const noexcept { return revision_; }
  /// The bytes of the bindings in scope, summed over all elements: what the namespace-context limit bounds.
  /// The edits that copy subtrees in refuse to carry it past that limit, so that the tree stays writable.
  std::size_t context_size() const noexcept { return context_size_; }
  /// The nodes that edits have touched, once a cache follows them.
  const Journal& journal() const noexcept { return journal_; }
  /// The caches that the layers above keep with this tree.
  const Annex& annex() const noexcept { return annex_; }

  /// Null when `id` is not live.
  const Node* find(NodeId id) const noexcept {
    return slot_of(id) < nodes_.size() && at(id).is_live() ? &at(id) : nullptr;
  }

  /// Null when `id` is not a live element.
  const Element* find_element(NodeId id) const noexcept {
    return slot_of(id) < nodes_.size() ? at(id).element() : nullptr;
  }

  /// Whether `id` is a live element of that expanded name.
  bool is(NodeId id, std::string_view uri, std::string_view local) const noexcept {
    return slot_of(id) < nodes_.size() && at(id).is(uri, local);
  }

  const Node& node(NodeId id) const {
    const Node* found = find(id);
    if (found == nullptr) throw_stale();
    return *found;
  }

  const Element& element(NodeId id) const {
    const Element* found = node(id).element();
    if (found == nullptr) throw Error::invalid("Expected an XML element");
    return *found;
  }

  std::optional<std::string_view> attribute(NodeId id, std::string_view uri, std::string_view local) const {
    return element(id).attribute(uri, local);
  }

  /// The direct text children of an element joined, the content of a text or comment, else nothing.
  std::string text(NodeId id) const;

  std::optional<NodeId> parent(NodeId id) const { return node(id).parent(); }
  std::span<const NodeId> children(NodeId id) const { return node(id).children(); }

  /// A lazy, reversible view of the children that are elements.
  auto element_children(NodeId id) const {
    return std::views::filter(children(id), IsElement{nodes_.data()});
  }

  /// The elements of a subtree in document order, `start` included. Lazy.
  Descendants descendants(NodeId start) const;

  /// The parent, its parent and so on up to the root. Lazy.
  Ancestors ancestors(NodeId id) const { return {nodes_.data(), parent(id)}; }

  /// Every element in document order.
  std::vector<NodeId> element_ids() const;

  /// Searches from the last answer outwards, so asking for siblings in order is cheap however many they are.
  Position position(NodeId id) const;

  /// The number of elements from the top level down to `id`, itself included.
  std::size_t depth(NodeId id) const;

  /// The number of nodes in a subtree. Refuses one that would stand too deep under a parent of that depth.
  std::size_t subtree_size(NodeId start, std::size_t parent_depth) const;

  /// A new document whose root is a copy of that subtree.
  Document subtree(NodeId id) const;

  /// The whole document in UTF-8, with a declaration only if it was parsed with one.
  std::string serialize() const;

  /// An element as a fragment that declares every binding in scope at it.
  std::string serialize_subtree(NodeId id) const;

  // Checks that let a longer edit refuse before it changes anything

  void check_live(NodeId id) const {
    if (find(id) == nullptr) throw_stale();
  }
  /// Refuses unless `count` more nodes fit.
  void capacity(std::size_t count) const {
    if (nodes_.size() + count > max_slots) throw_full();
  }

  /// Refuses, with the message of the limit it would pass, unless `growth` fits under `parent` (or at the top
  /// level): its elements no deeper than a tree may be, its nodes within the slots left, and what its
  /// elements carry within the namespace context left. For an edit of several trees that must learn of each
  /// before the first one changes.
  void check_growth(std::optional<NodeId> parent, Growth growth) const;

  /// Refuses unless a node can be inserted at that place.
  void check_insertion(std::optional<NodeId> parent, std::size_t index) const {
    if (index > content(parent).size()) throw_out_of_range();
  }

  /// Refuses unless those subtrees of `source` can be inserted at that place as far as their depth and
  /// their number of nodes go, and returns that number. The namespace context is not reckoned.
  std::size_t check_placement(const Document& source, std::span<const NodeId> ids,
                              std::optional<NodeId> parent, std::size_t index) const;

  /// Refuses unless those subtrees of `source` can be inserted at that place, where they inherit the
  /// bindings they lack, once subtrees holding `freed` bytes of namespace context are gone.
  void check_import(const Document& source, std::span<const NodeId> ids, std::optional<NodeId> parent,
                    std::size_t index, std::size_t freed = 0) const;

  // Structure

  /// Appends a node to an element or to the top level. An element under an element takes the bindings of
  /// its parent for every prefix it does not bind itself, and is refused where it would stand too deep or
  /// carry the namespace context past its limit.
  NodeId add(std::optional<NodeId> parent, NodeKind kind);
  NodeId add(std::optional<NodeId> parent, Element element);

  /// Like `add`, at a position.
  NodeId insert_kind(NodeId parent, std::size_t index, NodeKind kind);

  /// Appends character data, to the last child when that is a text.
  void append_text(std::optional<NodeId> parent, std::string_view text);

  /// Appends a copy of a subtree of another document, with the bindings it has there. Depth is not checked,
  /// and outside a transaction a failure leaves what was copied so far.
  NodeId import(const Document& source, NodeId id, std::optional<NodeId> parent);
  /// The same for the root of `source`.
  NodeId import(const Document& source, NodeId parent) { return import(source, source.root(), parent); }

  /// Inserts a copy of a subtree of another document, which inherits the bindings it lacks.
  NodeId import_at(const Document& source, NodeId id, NodeId parent, std::size_t index);
  /// The same for the root of `source`.
  NodeId import_at(const Document& source, NodeId parent, std::size_t index) {
    return import_at(source, source.root(), parent, index);
  }

  /// `import_at` for many subtrees, side by side in the order given, in one pass over the child list.
  std::vector<NodeId> import_all_at(const Document& source, std::span<const NodeId> ids,
                                    std::optional<NodeId> parent, std::size_t index);

  /// `import_at` within this document. A node may be copied into its own subtree.
  NodeId copy(NodeId id, NodeId parent, std::size_t index);

  /// Moves a subtree, which keeps its ids. `index` counts the children as they stand before the move.
  void move_node(NodeId id, NodeId parent, std::size_t index);

  /// `move_node` for many distinct nodes, from any parents, side by side in the order given, in one pass over
  /// each child list. `ids` may be a view of this document.
  void move_nodes(std::span<const NodeId> ids, NodeId parent, std::size_t index);

  /// Frees a subtree. Refuses the root.
  void remove(NodeId id);

  /// `remove` for many nodes, in one pass over each child list. They may repeat or contain one another, and
  /// `ids` may be a view of this document.
  void remove_all(std::span<const NodeId> ids);

  /// Puts copies of subtrees of another document where `id` stands, and frees it. At the top level the caller
  /// sees to it that exactly one element remains.
  std::vector<NodeId> replace_node(NodeId id, const Document& source, std::span<const NodeId> ids);

  /// Takes the content of another document, under new ids. All earlier ids die.
  void replace_content(const Document& source);

  /// The children of `parent`, or the top-level nodes, for the caller to permute.
  std::span<NodeId> sequence_mut(std::optional<NodeId> parent);

  // Content

  /// Write access, for a caller that keeps the rules of `Element` itself.
  Element& element_mut(NodeId id);

  /// Sets the content of a text, a comment or an element that holds text only.
  void set_text(NodeId id, std::string_view text);

  /// Replaces an attribute in its place or appends it. Without `prefix` an existing attribute keeps its own,
  /// and a new one needs a prefix in scope; a given prefix is bound on the element if it is free.
  void set_attribute(NodeId id, std::string_view uri, std::string_view local, std::string_view value,
                     std::optional<std::string_view> prefix = std::nullopt);

  /// `set_attribute` with the prefix that `ensure_namespace` gives, which it returns. With
  /// `keep_declaration`, a declaration that it made stays when the attribute is then refused.
  std::string set_attribute_ns(NodeId id, std::string_view uri, std::string_view local,
                               std::string_view value, std::string_view preferred,
                               bool keep_declaration = false);

  void remove_attribute(NodeId id, std::string_view uri, std::string_view local);

  void rename(NodeId id, std::string_view uri, std::string_view local,
              std::optional<std::string_view> prefix = std::nullopt);

  // Namespaces

  /// Binds `prefix` on an element. A new prefix reaches its descendants; a rebinding does not.
  void declare_namespace(NodeId id, std::string_view prefix, std::string_view uri);

  /// A nonempty prefix for `uri` at an element. When there is none in scope, declares `preferred` (or "ns"),
  /// numbered until it is free, on the top-level element that holds it.
  std::string ensure_namespace(NodeId id, std::string_view uri, std::string_view preferred);

  /// Gives each element of a subtree those bindings of its parent whose prefixes it lacks.
  void inherit_namespaces(NodeId start);

  // Undoing, for the edit transaction

  /// From now on, records how to put the tree back as it is now, at a cost in proportion to each change.
  void checkpoint();

  /// When recording, keeps what changed since the checkpoint for good, and makes the present the checkpoint.
  void keep_changes();

  /// Stops recording, keeping every change, and gives back to the arena what the changes freed.
  void commit() noexcept;

  /// Puts the tree back exactly as it was at the checkpoint, the slots given out since dropped again, and
  /// stops recording. The change counter, if it moved, rises once more, and the journal notes every node put
  /// back or dropped, so that a cache that caught up with a change in between reads those nodes again.
  /// Returns the change counter of the content the tree is back at: the checkpoint's, or the present one when
  /// nothing was recorded.
  std::uint64_t roll_back() noexcept;

  // For the parser

  /// Appends an element as it is, checking neither its depth nor the namespace context: a parse has.
  NodeId add_parsed(std::optional<NodeId> parent, Element element);

  /// Makes room for `slots` nodes in all, and has the memory for them ready.
  void reserve(std::size_t slots);
  /// The memory of this tree's lists and texts, for building nodes in place.
  Arena& arena() noexcept { return arena_; }

  /// Keeps a name or a binding list for as long as the tree lives, so that its nodes may borrow it.
  void keep(const Name& name) { kept_names_.push_back(name); }
  void keep(const Bindings& scope) { kept_scopes_.push_back(scope); }
  void set_declaration(Declaration declaration) noexcept { declaration_ = declaration; }

  /// Makes the one top-level element the root. Refuses when there are none or several.
  void set_root();

 private:
  struct IsElement {
    const Node* nodes;
    bool operator()(NodeId id) const noexcept { return nodes[slot_of(id)].element() != nullptr; }
  };

  /// A remembered result of `Bindings::inheriting`, so that equal lists stay shared.
  struct Inheritance {
    Bindings own;
    Bindings outer;
    Bindings result;
  };

  /// `add` of `kind`, whose namespace context is `context`.
  template <class Kind>
  NodeId append_node(std::optional<NodeId> parent, Kind&& kind, std::size_t context);

  [[noreturn]] static void throw_full();
  [[noreturn]] static void throw_out_of_range();
  [[noreturn]] static void throw_childless();

  /// Unchecked access.
  const Node& at(NodeId id) const noexcept { return nodes_[slot_of(id)]; }
  Node& at(NodeId id) noexcept { return nodes_[slot_of(id)]; }

  std::span<const NodeId> content(std::optional<NodeId> parent) const {
    if (!parent) return sequence();
    const Node& holder = node(*parent);
    if (holder.element() == nullptr) throw_childless();
    return holder.children();
  }
  void touched(NodeId id) noexcept { journal_.note(id, nodes_.size()); }

  /// Whether a change of `id`, or of the child list of `parent`, must be recorded to be undone.
  bool is_recording() const noexcept { return undo_ != nullptr && undo_->recording; }
  bool records(NodeId id) const noexcept { return is_recording() && slot_of(id) < undo_->slots; }
  bool records_list(std::optional<NodeId> parent) const noexcept {
    return is_recording() && (!parent || slot_of(*parent) < undo_->slots);
  }
  /// Records the kind of `id` before its first change, which the caller then makes in place.
  void save_kind(NodeId id);
  /// Makes the element under `parent` carry the bindings in scope there, and refuses it where it would
  /// stand too deep or carry the namespace context past its limit.
  void fit_under(NodeId parent, Element& element);
  /// Refuses a declaration on `id` that would carry the namespace context past its limit.
  void check_declaration(NodeId id, const Binding& binding) const;
  void undo(UndoLog::Entry& entry) noexcept;
  void forget_undo() noexcept;

  // The changes of child lists, each recorded as its inverse.
  /// In line, for a parse appends each node with it.
  void push_child(std::optional<NodeId> parent, NodeId id) {
    if (records_list(parent)) {
      insert_children(parent, content(parent).size(), {&id, 1});
    } else {
      content_mut(parent).push_back(id, arena_);
    }
  }
  void insert_children(std::optional<NodeId> parent, std::size_t index, std::span<const NodeId> ids);
  void erase_child(std::optional<NodeId> parent, std::size_t index);
  /// Takes the children that `detach` left vacant out of the list.
  void erase_vacant(std::optional<NodeId> parent);
  void set_parent(NodeId id, NodeId parent);
  ChildList& content_mut(std::optional<NodeId> parent) noexcept {
    ++revision_;
    if (parent) touched(*parent);
    return parent ? at(*parent).children_ : sequence_;
  }
  void move_last_to(std::optional<NodeId> parent, std::size_t count, std::size_t index);
  void check_move(std::span<const NodeId> ids, NodeId parent, std::size_t index) const;
  void check_removal(NodeId id) const;
  /// Takes nodes out of their child lists and marks them vacant, to be attached again or dropped.
  void detach(std::span<const NodeId> ids);
  void attach(std::span<const NodeId> ids, NodeId parent, std::size_t index);
  void set_element_text(NodeId id, std::string_view text);
  /// Without `inherit`, the lists that the reckoning needs are made for it alone.
  void check_context(const Document& source, std::span<const NodeId> ids, std::optional<NodeId> parent,
                     std::size_t count, std::size_t freed, const Inherit* inherit) const;
  /// `check_import`, remembering the lists that the copies will take.
  void check_copies(const Document& source, std::span<const NodeId> ids, std::optional<NodeId> parent,
                    std::size_t index, std::size_t freed = 0);
  std::vector<NodeId> place_copies(const Document& source, std::span<const NodeId> ids,
                                   std::optional<NodeId> parent, std::size_t index);
  /// Gives an element other bindings, keeping the namespace-context total.
  void rebind(Bindings& namespaces, Bindings replacement) noexcept;
  void drop_subtree(NodeId id);
  /// Sets the kind of a node, giving what its old kind held in the arena back once that cannot be undone.
  void replace_kind(NodeId id, NodeKind kind);
  /// A copy of `kind` whose lists and texts lie in this tree's arena.
  NodeKind copied(const NodeKind& kind);
  /// Gives what `kind` holds in the arena back, leaving its lists and texts empty.
  void release_kind(NodeKind& kind) noexcept;
  void bind_on(NodeId id, const Binding& binding);
  Bindings inherited(const Bindings& own, const Bindings& outer);

  // The arena and what nodes borrow are destroyed last, after the nodes whose lists lie in the arena.
  Arena arena_;
  std::vector<Name> kept_names_;
  std::vector<Bindings> kept_scopes_;
  std::vector<Node, blocks::Allocator<Node>> nodes_;
  ChildList sequence_;
  std::optional<Declaration> declaration_;
  NodeId root_{};
  std::uint64_t revision_ = 0;
  std::size_t context_size_ = 0;
  std::vector<Inheritance> recent_inheritances_;
  /// What the tree was at its checkpoint, beside the nodes, which `undo_` keeps.
  struct Checkpoint {
    NodeId root{};
    std::optional<Declaration> declaration;
    std::size_t context_size = 0;
    std::uint64_t revision = 0;
  };
  Checkpoint checkpoint_;
  std::unique_ptr<UndoLog> undo_;          ///< Made at the first checkpoint, and kept for the next.
  mutable std::size_t position_hint_ = 0;  ///< Shared by concurrent readers: access it atomically.
  Journal journal_;
  Annex annex_;
};

/// Refuses unless `count`, the number of top-level elements, is one.
void check_one_document_element(std::size_t count);

}  // namespace tavix::xml

namespace tavix {
using xml::Document;
}  // namespace tavix
