#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/blocks.hpp"
#include "platform/position_index.hpp"

namespace tavix::xml {

/// An attribute or namespace declaration of a tag.
struct RawAttribute {
  std::string_view name;   ///< As written, unchecked.
  std::string_view value;  ///< Normalised and checked.
  std::size_t hash = 0;    ///< `name_hash(name)`.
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
  /// Whether `name`, the next of `found_`, is new to a tag that has many attributes; records it if so.
  bool insert_name(std::string_view name);
  std::string_view normalized(std::string_view raw);

  std::string_view text_;
  std::size_t cursor_ = 0;
  std::vector<RawAttribute, blocks::Allocator<RawAttribute>> found_;
  PositionIndex names_;    ///< `found_` by name, filled only for a tag with many attributes.
  std::string rewritten_;  ///< The values that normalising changed.
};

}  // namespace tavix::xml
