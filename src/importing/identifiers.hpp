#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "package/package_data.hpp"
#include "platform/containers.hpp"
#include "platform/integers.hpp"
#include "text/word.hpp"
#include "xml/name_census.hpp"
#include "xml/node.hpp"

namespace tavix::importing {

enum class Radix : std::uint8_t { decimal = 10, hexadecimal = 16 };

/// An identifier as markup spells it. Throws `Invalid` when there is none, or anything but an integer.
std::int64_t integer(std::optional<std::string_view> text, Radix radix = Radix::decimal);

/// Whether an element's `id`, in no namespace, identifies a drawing.
inline bool has_drawing_id(const xml::Element& element) noexcept {
  return element.name.is(ns::wp, "docPr") || element.name.is(ns::pic, "cNvPr");
}

/// Integers that must be unique in the destination: those that it holds, and those given out since.
class IdSpace {
 public:
  /// Integers from `first` up to `end`, or up to the largest when that is none, that the destination does
  /// not hold.
  struct Free {
    std::int64_t first;
    std::optional<std::int64_t> end;
  };

  /// The first integers at or above a value that the destination does not hold; none when there are none.
  using Holdings = std::function<std::optional<Free>(std::int64_t)>;

  IdSpace(std::int64_t first, Radix radix) : next_(first), radix_(radix) {}

  /// Where the destination's own are looked up, when it has any.
  void look_up_in(Holdings holdings) { holdings_ = std::move(holdings); }

  /// Takes the smallest free identifier. A hexadecimal one has eight upper-case digits.
  std::string allocate();

  /// The last and largest result of `allocate`.
  std::optional<std::int64_t> last() const noexcept { return last_; }

 private:
  std::optional<std::int64_t> next_;  ///< All below it are taken; none when all are.
  std::optional<Free> free_;          ///< What was free in the destination when it was last looked up.
  Radix radix_;
  std::optional<std::int64_t> last_;
  Holdings holdings_;
};

/// Names that must be unique in the destination: those that it holds, and those given out since. Letter case
/// matters.
class NameSet {
 public:
  /// The names that `fresh` tries for one base: the base itself as 0, then the base numbered from 1. A name
  /// lasts until the next is asked for; the last one made is kept, since it is often asked for again.
  class Candidates {
   public:
    Candidates(const NameSet& names, std::string_view base) : names_(names), base_(base) {}

    std::string_view operator()(std::size_t number) const;

    /// The first numbered one, which stands for them all when the destination remembers how far they are all
    /// in use.
    const std::string& key() const;

   private:
    const NameSet& names_;
    std::string_view base_;
    mutable std::optional<std::string> key_;
    mutable std::size_t number_ = 0;  ///< That of `name_`, when above 1.
    mutable std::string name_;
  };

  /// The first number at or above `from` whose candidate the destination does not hold.
  using Unheld = std::function<std::size_t(std::size_t from, const Candidates&)>;

  /// A name that `fresh` makes up has at most `max_length` code points.
  explicit NameSet(std::size_t max_length = std::numeric_limits<std::size_t>::max())
      : max_length_(max_length) {}

  void look_up_in(Unheld unheld) { unheld_ = std::move(unheld); }

  /// Takes `base` if that is free, else `base` with "_imported" and the smallest number that makes it so.
  std::string fresh(std::string_view base);

 private:
  std::string numbered(std::string_view base, std::size_t number) const;

  xml::Names given_;
  /// Where `fresh` left off, by the first numbered name that it tries for a base.
  std::unordered_map<std::string, std::size_t, xml::NameHash, std::equal_to<>> numbers_;
  std::size_t max_length_;
  Unheld unheld_;
};

/// All that is in use in the destination, and all that the import has given out since. What the destination
/// holds is read from the indexes of its trees when it is needed, each time under the tree's read lock.
struct Identifiers {
  /// Refuses, as a walk through the styles, the stories and the numbering would, a destination that holds an
  /// identifier which is malformed where it is read.
  explicit Identifiers(PackageData& destination);

  IdSpace bookmarks{1, Radix::decimal};
  IdSpace drawings;
  IdSpace paragraphs{1, Radix::hexadecimal};
  IdSpace nums{1, Radix::decimal};
  IdSpace abstract_nums{0, Radix::decimal};
  IdSpace durables{1, Radix::decimal};
  IdSpace nsids{1, Radix::hexadecimal};

  NameSet style_ids;
  NameSet style_names;
  NameSet bookmark_names{text::max_bookmark_name};
};

}  // namespace tavix::importing
