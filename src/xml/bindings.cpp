#include "xml/bindings.hpp"

#include <algorithm>
#include <utility>

#include "platform/error.hpp"
#include "xml/characters.hpp"
#include "xml/limits.hpp"

namespace tavix::xml {

Bindings::List Bindings::List::indexed() && {
  // Items are only ever appended or rebound in place, which keeps their prefixes, so only those after
  // `indexed_items` are new, unless the table must grow.
  if (!by_prefix.has_room_for(items.size())) {
    by_prefix.reset(items.size());
    indexed_items = 0;
  }
  for (; indexed_items < items.size(); ++indexed_items) {
    by_prefix.add(items[indexed_items].prefix(), static_cast<std::uint32_t>(indexed_items));
  }

  context_size = 0;
  for (const Binding& binding : items) context_size += binding.prefix().size() + binding.uri().size();
  return std::move(*this);
}

Bindings::Bindings(std::initializer_list<Binding> bindings) : Bindings(List{.items = bindings}) {}

Bindings::Bindings(List list) : list_(std::in_place, std::move(list).indexed()) {}

const Binding* Bindings::find(std::string_view prefix) const noexcept {
  const std::vector<Binding>& items = list_->items;
  const auto found = list_->by_prefix.find(prefix, [&](std::uint32_t at) { return items[at].prefix(); });
  return found ? &items[*found] : nullptr;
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
