#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::xml {

/// An attribute or namespace declaration of a tag.
struct RawAttribute {
  std::string_view name;   ///< As written, unchecked.
  std::string_view value;  ///< Normalised and checked.
};

/// Reads the attributes of one tag after another, reusing its buffers.
class AttributeReader {
 public:
  /// The attributes in `text`, what follows the name in a tag or the declaration, which has passed
  /// `check_value`. They stay valid until the next call. Throws `Invalid`; positions in messages are offsets
  /// into `text`.
  std::span<const RawAttribute> attributes(std::string_view text);

 private:
  void split(std::string_view text);
  std::string_view take_name();
  std::string_view take_value();
  void check_unique(std::string_view name);
  bool insert_name(std::string_view name);
  bool place_name(std::string_view name);
  std::string_view normalized(std::string_view raw);

  std::string_view text_;
  std::size_t cursor_ = 0;
  std::vector<RawAttribute> found_;
  /// The names of a tag with many attributes, in open addressing, so that a name costs no allocation.
  /// An empty view is a free slot: no name is empty.
  std::vector<std::string_view> names_;
  std::string rewritten_;  ///< The values that normalising changed.
};

}  // namespace tavix::xml
