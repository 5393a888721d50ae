#include "xml/node.hpp"

#include <algorithm>

#include "platform/error.hpp"
#include "platform/unicode.hpp"
#include "xml/characters.hpp"

namespace tavix::xml {
namespace {

/// The prefix to write a name with: the one asked for, else the first that serves.
std::string_view choose_prefix(const Bindings& scope, std::string_view uri,
                               std::optional<std::string_view> asked, NameOf role) {
  if (asked && !asked->empty()) {
    check_local(*asked);
    if (uri.empty()) throw Error::invalid("An unqualified name cannot have a prefix");
    return *asked;
  }
  if (uri.empty()) return "";
  if (asked) {
    if (role == NameOf::attribute) throw Error::invalid("Namespaced attributes require a nonempty prefix");
    return "";
  }
  const Binding* binding = scope.find_for(uri, role);
  if (binding == nullptr) throw Error::invalid("New namespace requires an explicit prefix");
  return binding->prefix();
}

}  // namespace

Element Element::declaring(const Name& name) {
  return {name, {}, base_namespaces().with({&name.binding(), 1})};
}

std::optional<std::string_view> Element::namespace_(std::string_view prefix) const noexcept {
  if (const Binding* binding = namespaces.find(prefix)) return binding->uri();
  return std::nullopt;
}

Name Element::edit_name(std::string_view uri, std::string_view local, std::optional<std::string_view> prefix,
                        NameOf role) const {
  check_local(local);
  check_value(uri);
  const bool plain_attribute = role == NameOf::attribute && uri.empty();
  if (uri == ns::xmlns || (plain_attribute && local == "xmlns")) {
    throw Error::invalid("Use declare_namespace for namespace declarations");
  }

  const std::string_view chosen = choose_prefix(namespaces, uri, prefix, role);
  if (uri.empty()) return {Binding::none(), local};
  if (const Binding* bound = namespaces.find(chosen); bound != nullptr && !bound->uri().empty()) {
    if (ns::same(bound->uri(), uri)) return {*bound, local};
    throw Error::invalid(
        "Namespace binding already exists; use a fresh prefix or explicit declare_namespace");
  }
  check_binding(chosen, uri);
  return {uri, local, chosen};
}

Text Text::checked(std::string_view text) {
  check_value(text);
  return {std::string(text)};
}

Comment Comment::checked(std::string_view text) {
  check_comment(text);
  return {normalize_eols(text)};
}

Pi::Pi(std::string_view target, std::string_view data) : markup_(target) {
  check_pi(target, data);
  if (data.empty()) return;
  markup_ += ' ';
  markup_ += normalize_eols(data);
}

std::string_view Pi::data() const noexcept {
  return markup().substr(std::min(target().size() + 1, markup_.size()));
}

bool Node::is_visible_text() const noexcept {
  return text() != nullptr && !unicode::trimmed_start(text()->value).empty();
}

}  // namespace tavix::xml
