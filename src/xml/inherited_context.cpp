#include "xml/inherited_context.hpp"

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "xml/document.hpp"

namespace tavix::xml {
namespace {

/// The lists that elements come to have, made once for each pair of their own list and their parent's.
/// It keeps every list it was shown alive, so that no identity it remembers can be taken by another.
class Inheritances {
 public:
  const Bindings* of(const Bindings& own, const Bindings* outer) {
    if (own.identity() == outer->identity()) return outer;
    const auto [found, added] = results_.try_emplace({own.identity(), outer->identity()}, own, *outer);
    return &found->second.result;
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

}  // namespace

std::size_t inherited_context_size(const Document& source, std::span<const NodeId> ids,
                                   const Bindings* outer) {
  Inheritances inheritances;
  std::vector<std::pair<NodeId, const Bindings*>> pending;
  for (const NodeId id : ids) pending.emplace_back(id, outer);
  std::size_t total = 0;
  while (!pending.empty()) {
    const auto [id, scope] = pending.back();
    pending.pop_back();
    const Node& node = source.node(id);
    const Element* element = node.element();
    if (element == nullptr) continue;
    const Bindings* own =
        scope != nullptr ? inheritances.of(element->namespaces, scope) : &element->namespaces;
    total += own->context_size();
    for (const NodeId child : node.children()) pending.emplace_back(child, own);
  }
  return total;
}

}  // namespace tavix::xml
