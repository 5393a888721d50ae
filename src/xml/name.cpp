#include "xml/name.hpp"

#include <functional>
#include <utility>

#include "platform/error.hpp"
#include "platform/unicode.hpp"
#include "xml/bindings.hpp"
#include "xml/characters.hpp"

namespace tavix::xml {

Binding::Record::Record(std::string_view prefix_text, std::string_view uri_text)
    : prefix(prefix_text), uri_hash(std::hash<std::string_view>{}(uri_text)) {
  if (const auto constant = ns::find_interned(uri_text)) {
    uri = *constant;
  } else {
    own_uri = uri_text;
    uri = own_uri;
  }
}

Binding::Binding(std::string_view prefix, std::string_view uri) : record_(std::in_place, prefix, uri) {}

const Binding& Binding::none() {
  thread_local const Binding binding("", ns::none);
  return binding;
}

Name::Record::Record(Binding name_binding, std::string_view local_name)
    : binding(std::move(name_binding)), lexical(binding.prefix()), uri(binding.uri()) {
  if (!lexical.empty()) lexical += ':';
  lexical += local_name;
  local = std::string_view(lexical).substr(lexical.size() - local_name.size());
}

Name::Name(Binding binding, std::string_view local) : record_(std::in_place, std::move(binding), local) {}

Name::Name(std::string_view uri, std::string_view local, std::string_view prefix)
    : Name(Binding(prefix, uri), local) {}

Name Name::resolve(std::string_view lexical, const Bindings& scope, NameOf role) {
  const std::size_t colon = lexical.find(':');
  const bool prefixed = colon != std::string_view::npos;
  const std::string_view prefix = lexical.substr(0, prefixed ? colon : 0);
  const std::string_view local = lexical.substr(prefixed ? colon + 1 : 0);

  check_local(local);
  if (!prefix.empty()) check_local(prefix);
  if (colon == 0 || prefix == "xmlns") throw Error::invalid("Invalid XML qualified name");

  if (!prefixed && role == NameOf::attribute) return {Binding::none(), local};
  const Binding* binding = scope.find(prefix);
  if (binding == nullptr) throw Error::invalid("Unbound XML prefix {}", unicode::quoted(prefix));
  return {*binding, local};
}

}  // namespace tavix::xml
