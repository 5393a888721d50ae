#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "xml/bindings.hpp"
#include "xml/name.hpp"

namespace tavix::xml {

/// Interns the names of one parse: a name that recurs is checked, resolved and stored once.
/// It forgets names when it is crowded, so no input can make it grow or slow it down.
class NameCache {
 public:
  explicit NameCache(std::size_t input_size);

  /// What `Name::resolve` gives. Requires that every `scope` outlives the last call.
  const Name& resolve(std::string_view lexical, const Bindings& scope, NameOf role);

 private:
  struct Entry {
    std::optional<Name> name;
    const void* scope = nullptr;  ///< The last list in which the name was found to hold.
    NameOf role = NameOf::element;
  };

  Entry& entry_for(std::string_view lexical, NameOf role);

  std::vector<Entry> entries_;
};

}  // namespace tavix::xml
