#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "importing/bookmarks.hpp"
#include "importing/definitions.hpp"
#include "importing/identifiers.hpp"
#include "importing/links.hpp"
#include "importing/staging.hpp"

namespace tavix::importing {

/// Makes staged copies fit the destination: gives them identifiers of their own, and carries over what they
/// refer to.
class Scanner {
 public:
  Scanner(Identifiers& identifiers, Definitions& definitions, Bookmarks& bookmarks, Links& links) noexcept
      : identifiers_(identifiers), definitions_(definitions), bookmarks_(bookmarks), links_(links) {}

  /// Visits the elements of `copy` in document order, and those of each definition where it is first referred
  /// to. Throws `Unsupported` for the first structure that depends on something which cannot come along.
  void scan(const Staged& copy);

 private:
  /// An element is visited twice, and a definition that the first visit brings in is scanned between the two.
  enum class Visit : std::uint8_t { by_name, attributes };

  struct Step {
    Staged element;
    Visit visit;
  };

  void schedule(const Staged& copy);
  void rewrite_by_name(const Staged& staged);
  void rewrite_word_element(const Staged& staged, std::string_view name);
  void rewrite_attributes(const Staged& staged);
  void refer(const Staged& reference, const Carried& definition);

  Identifiers& identifiers_;
  Definitions& definitions_;
  Bookmarks& bookmarks_;
  Links& links_;
  std::vector<Step> steps_;  ///< A stack of our own, since a chain of styles may be of any length.
};

}  // namespace tavix::importing
