#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "importing/identifiers.hpp"
#include "importing/staging.hpp"

namespace tavix::importing {

/// The bookmarks of the staged content, and the hyperlinks that lead to them.
class Bookmarks {
 public:
  explicit Bookmarks(Identifiers& identifiers) noexcept : identifiers_(identifiers) {}

  /// These give a marker an id, and a start a name, that are free in the destination.
  void carry_start(const Staged& marker);
  void carry_end(const Staged& marker);

  /// Remembers a `w:hyperlink` if it leads to a bookmark of its own document.
  void note_hyperlink(const Staged& hyperlink);

  /// Points those hyperlinks at the new names. Throws unless each bookmark is whole and has a name of its
  /// own, and each hyperlink leads to one of them.
  void resolve() const;

 private:
  struct Bookmark {
    std::string new_id;
    std::string name;
    std::string new_name;
    std::size_t starts = 0;
    std::size_t ends = 0;
  };

  Bookmark& renumber(const Staged& marker);

  Identifiers& identifiers_;
  /// By id and part in the source.
  std::map<std::pair<std::int64_t, std::string_view>, Bookmark> bookmarks_;
  std::vector<Staged> hyperlinks_;
};

}  // namespace tavix::importing
