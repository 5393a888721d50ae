// The edits of a `Document` that change which bindings are in scope.

#include <algorithm>
#include <variant>

#include "xml/document.hpp"

namespace tavix::xml {
namespace {

constexpr std::size_t remembered_inheritances = 8;

/// Whether a name on `element` needs the prefix of `binding` to mean something else.
bool conflicts(const Element& element, const Binding& binding) {
  const auto differs = [&](const Name& name) {
    return name.prefix() == binding.prefix() && !name.in(binding.uri());
  };
  return differs(element.name) ||
         (!binding.prefix().empty() && std::ranges::any_of(element.attributes, differs, &Attribute::name));
}

}  // namespace

void Document::declare_namespace(NodeId id, std::string_view prefix, std::string_view uri) {
  check_binding(prefix, uri);
  const Binding binding(prefix, uri);
  if (conflicts(element(id), binding)) {
    throw Error::invalid("Namespace binding conflicts with an existing name");
  }
  bind_on(id, binding);
}

std::string Document::ensure_namespace(NodeId id, std::string_view uri, std::string_view preferred) {
  const Bindings& scope = element(id).namespaces;
  if (const Binding* bound = scope.find_for(uri, NameOf::attribute)) return std::string(bound->prefix());

  const std::string_view stem = preferred.empty() ? "ns" : preferred;
  std::string prefix(stem);
  for (std::size_t number = 1; scope.find(prefix) != nullptr; ++number) {
    prefix = fmt::format("{}{}", stem, number);
  }
  NodeId top = id;
  for (const NodeId ancestor : ancestors(id)) top = ancestor;
  declare_namespace(top, prefix, uri);
  return prefix;
}

void Document::check_declaration(NodeId id, const Binding& binding) const {
  const std::size_t size = binding.prefix().size() + binding.uri().size();
  // Whatever it rebinds, a declaration reaches at most every slot.
  if (context_size_ + size * nodes_.size() <= max_context_bytes) return;
  const Bindings& scope = element(id).namespaces;
  if (const Binding* bound = scope.find(binding.prefix())) {
    // A rebinding changes this element alone.
    const std::size_t before = bound->prefix().size() + bound->uri().size();
    if (size > before) check_context_size(context_size_ + (size - before));
    return;
  }
  // A new prefix reaches every element of the subtree that does not bind it.
  std::size_t reached = 0;
  for (const NodeId element : descendants(id)) {
    if (at(element).element()->namespaces.find(binding.prefix()) == nullptr) ++reached;
  }
  check_context_size(context_size_ + size * reached);
}

void Document::bind_on(NodeId id, const Binding& binding) {
  check_declaration(id, binding);
  Bindings& scope = element_mut(id).namespaces;
  const std::size_t size_before = scope.size();
  rebind(scope, scope.with({&binding, 1}));
  if (scope.size() > size_before) inherit_namespaces(id);
}

void Document::inherit_namespaces(NodeId start) {
  for (const NodeId id : descendants(start)) {
    const std::optional<NodeId> holder = at(id).parent();
    if (!holder) continue;
    Bindings& own = std::get<Element>(at(id).kind_).namespaces;
    const Bindings& outer = at(*holder).element()->namespaces;
    if (own.identity() == outer.identity()) continue;
    Bindings replacement = inherited(own, outer);
    if (records(id)) {
      undo_->make_room();
      undo_->entries.emplace_back(UndoLog::Scope{id, own});
    }
    rebind(own, std::move(replacement));
  }
}

void Document::rebind(Bindings& namespaces, Bindings replacement) noexcept {
  context_size_ = context_size_ - namespaces.context_size() + replacement.context_size();
  namespaces = std::move(replacement);
}

Bindings Document::inherited(const Bindings& own, const Bindings& outer) {
  const auto known = std::ranges::find_if(recent_inheritances_, [&](const Inheritance& candidate) {
    return candidate.outer.identity() == outer.identity() && candidate.own == own;
  });
  if (known != recent_inheritances_.end()) {
    known->own = own;  // Its siblings have this very list, which is quicker to recognise than an equal one.
    std::rotate(recent_inheritances_.begin(), known, known + 1);
  } else {
    if (recent_inheritances_.size() == remembered_inheritances) recent_inheritances_.pop_back();
    recent_inheritances_.insert(recent_inheritances_.begin(), {own, outer, own.inheriting(outer)});
  }
  return recent_inheritances_.front().result;
}

}  // namespace tavix::xml
