#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/blocks.hpp"
#include "xml/bindings.hpp"
#include "xml/name.hpp"

namespace tavix::xml {

class Document;

/// Interns the names of one parse into the tree it builds: a name that recurs is checked, resolved and stored
/// once, and the tree keeps it. The cache forgets names when it is crowded, so no input can slow it down.
class NameCache {
 public:
  NameCache(std::size_t input_size, Document& owner);

  /// What `Name::resolve` gives, borrowed from the tree. Requires that `hash` is `name_hash(lexical)`, and
  /// that every `scope` outlives the last call.
  Name resolve(std::string_view lexical, std::size_t hash, const Bindings& scope, NameOf role);

 private:
  struct Entry {
    std::optional<Name> name;
    const void* scope = nullptr;  ///< The last list in which the name was found to hold.
    std::size_t hash = 0;
    NameOf role = NameOf::element;
  };

  Entry& entry_for(std::string_view lexical, std::size_t hash, NameOf role);

  std::vector<Entry, blocks::Allocator<Entry>> entries_;
  Document* owner_;
};

}  // namespace tavix::xml
