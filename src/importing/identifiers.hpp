#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "package/package_data.hpp"
#include "platform/containers.hpp"
#include "platform/integers.hpp"
#include "text/word.hpp"
#include "xml/node.hpp"

namespace tavix::importing {

enum class Radix : std::uint8_t { decimal = 10, hexadecimal = 16 };

/// An identifier as markup spells it. Throws `Invalid` when there is none, or anything but an integer.
std::int64_t integer(std::optional<std::string_view> text, Radix radix = Radix::decimal);

/// Whether an element's `id`, in no namespace, identifies a drawing.
inline bool has_drawing_id(const xml::Element& element) noexcept {
  return element.name.is(ns::wp, "docPr") || element.name.is(ns::pic, "cNvPr");
}

/// Integers that must be unique in the destination.
class IdSpace {
 public:
  IdSpace(std::int64_t first, Radix radix) : ids_(first), radix_(radix) {}

  /// Marks an identifier as in use. Throws what `integer` throws.
  void take(std::optional<std::string_view> text) { ids_.take(integer(text, radix_)); }

  /// Takes the smallest free identifier. A hexadecimal one has eight upper-case digits.
  std::string allocate();

  /// The last and largest result of `allocate`.
  std::optional<std::int64_t> last() const noexcept { return last_; }

 private:
  IdAllocator ids_;
  Radix radix_;
  std::optional<std::int64_t> last_;
};

/// Names that must be unique in the destination. Letter case matters.
class NameSet {
 public:
  /// A name that `fresh` makes up has at most `max_length` code points.
  explicit NameSet(std::size_t max_length = std::numeric_limits<std::size_t>::max())
      : max_length_(max_length) {}

  /// Marks a name, if there is one, as in use.
  void take(std::optional<std::string_view> name);

  /// Takes `base` if that is free, else `base` with "_imported" and the smallest number that makes it so.
  std::string fresh(std::string_view base);

 private:
  std::string numbered(std::string_view base, std::size_t number) const;

  StringSet names_;
  StringMap<std::size_t> numbers_;  ///< Where `fresh` left off, by the first name that it tries for a base.
  std::size_t max_length_;
};

/// All that is in use in the destination, and all that the import has given out since.
struct Identifiers {
  /// Reads the styles, stories and numbering of `destination`, each under its read lock.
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
