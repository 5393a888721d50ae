#include "xml/inherited_context.hpp"

#include <unordered_map>

#include "xml/document.hpp"

namespace tavix::xml {
namespace {

/// The lists that elements come to have, made once for each pair of their own list and their parent's.
/// It keeps every list it was shown alive, so that no identity it remembers can be taken by another.
class Inheritances {
 public:
  Bindings of(const Bindings& own, const Bindings& outer) {
    return results_.try_emplace({own.identity(), outer.identity()}, own, outer).first->second.result;
  }

 private:
  struct Key {
    const void* own;
    const void* outer;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept {
      const std::hash<const void*> hash;
      return hash(key.own) * 31 + hash(key.outer);
    }
  };
  struct Entry {
    Entry(const Bindings& own_list, const Bindings& outer_list)
        : own(own_list), outer(outer_list), result(own_list.inheriting(outer_list)) {}
    Bindings own;
    Bindings outer;
    Bindings result;
  };

  std::unordered_map<Key, Entry, KeyHash> results_;  // Node-based: a result stays where it is.
};

/// Walks a subtree by recursion, which its depth bounds. A list is made only where an element's own bindings
/// are not those of its new parent, which in most subtrees is nowhere or at the top alone.
class Reckoning {
 public:
  Reckoning(const Document& source, const Inherit& inherit) : source_(source), inherit_(inherit) {}

  std::size_t subtree(NodeId id, const Bindings* outer) const {
    const Node& node = source_.node(id);
    const Element* element = node.element();
    if (element == nullptr) return 0;
    const Bindings& own = element->namespaces;
    if (outer == nullptr) return within(node, own);
    if (own.identity() == outer->identity()) return within(node, *outer);
    return within(node, inherit_(own, *outer));
  }

 private:
  std::size_t within(const Node& node, const Bindings& scope) const {
    std::size_t total = scope.context_size();
    for (const NodeId child : node.children()) total += subtree(child, &scope);
    return total;
  }

  const Document& source_;
  const Inherit& inherit_;
};

}  // namespace

std::size_t inherited_context_size(const Document& source, std::span<const NodeId> ids, const Bindings* outer,
                                   const Inherit& inherit) {
  const Reckoning reckoning(source, inherit);
  std::size_t total = 0;
  for (const NodeId id : ids) total += reckoning.subtree(id, outer);
  return total;
}

std::size_t inherited_context_size(const Document& source, std::span<const NodeId> ids,
                                   const Bindings* outer) {
  Inheritances inheritances;
  return inherited_context_size(source, ids, outer, [&](const Bindings& own, const Bindings& scope) {
    return inheritances.of(own, scope);
  });
}

}  // namespace tavix::xml
