#include "xml/bindings.hpp"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

#include "module/error.hpp"
#include "xml/characters.hpp"
#include "xml/limits.hpp"

namespace tavix::xml {

std::size_t Bindings::List::first_slot(std::string_view prefix) const noexcept {
  return std::hash<std::string_view>{}(prefix) & (slots.size() - 1);
}

Bindings::List Bindings::List::indexed() && {
  // Items are only ever appended or rebound in place, which keeps their prefixes, so only those after
  // `indexed_items` are new, unless the table must grow.
  if (2 * items.size() > slots.size()) {
    slots.assign(std::bit_ceil(std::max<std::size_t>(4 * items.size(), 8)), 0);
    indexed_items = 0;
  }
  const std::size_t mask = slots.size() - 1;
  for (; indexed_items < items.size(); ++indexed_items) {
    std::size_t slot = first_slot(items[indexed_items].prefix());
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = static_cast<std::uint32_t>(indexed_items + 1);
  }

  context_size = 0;
  for (const Binding& binding : items) context_size += binding.prefix().size() + binding.uri().size();
  return std::move(*this);
}

Bindings::Bindings(std::initializer_list<Binding> bindings) : Bindings(List{.items = bindings}) {}

Bindings::Bindings(List list) : list_(std::in_place, std::move(list).indexed()) {}

const Binding* Bindings::find(std::string_view prefix) const noexcept {
  const List& list = *list_;
  const std::size_t mask = list.slots.size() - 1;
  for (std::size_t slot = list.first_slot(prefix); list.slots[slot] != 0; slot = (slot + 1) & mask) {
    const Binding& binding = list.items[list.slots[slot] - 1];
    if (binding.prefix() == prefix) return &binding;
  }
  return nullptr;
}

const Binding* Bindings::find_for(std::string_view uri, NameOf role) const noexcept {
  for (const Binding& binding : *this) {
    if (ns::same(binding.uri(), uri) && (role == NameOf::element || !binding.prefix().empty())) {
      return &binding;
    }
  }
  return nullptr;
}

bool Bindings::contains(const Binding& binding) const noexcept {
  const Binding* listed = find(binding.prefix());
  return listed != nullptr && *listed == binding;
}

Bindings Bindings::with(std::span<const Binding> declarations) const {
  if (std::ranges::all_of(declarations, [this](const Binding& binding) { return contains(binding); })) {
    return *this;
  }
  List changed = *list_;
  for (const Binding& declaration : declarations) {
    if (const Binding* listed = find(declaration.prefix())) {
      changed.items[listed - list_->items.data()] = declaration;
    } else {
      changed.items.push_back(declaration);
    }
  }
  return Bindings(std::move(changed));
}

Bindings Bindings::inheriting(const Bindings& outer) const {
  std::vector<Binding> lacking;
  for (const Binding& binding : outer) {
    if (find(binding.prefix()) == nullptr) lacking.push_back(binding);
  }
  Bindings result = with(lacking);
  return result == outer ? outer : result;
}

const Bindings& base_namespaces() {
  thread_local const Bindings base{Binding::none(), Binding("xml", ns::xml)};
  return base;
}

void check_binding(std::string_view prefix, std::string_view uri) {
  if (!prefix.empty()) check_local(prefix);
  check_value(uri);
  if (escaped_size(uri, Escape::attribute) > max_attribute_bytes) {
    throw Error::invalid("XML namespace attribute exceeds the 1 MiB limit");
  }
  const bool reserved = prefix == "xmlns" || uri == ns::xmlns || (prefix == "xml") != (uri == ns::xml);
  if (reserved || (uri.empty() && !prefix.empty())) {
    throw Error::invalid("Invalid reserved or empty namespace binding");
  }
}

void append_declaration(std::string& out, const Binding& binding) {
  out += binding.prefix().empty() ? " xmlns" : " xmlns:";
  out += binding.prefix();
  out += "=\"";
  append_escaped(out, binding.uri(), Escape::attribute);
  out += '"';
}

}  // namespace tavix::xml
