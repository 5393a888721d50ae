#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "platform/blocks.hpp"
#include "xml/attribute_reader.hpp"
#include "xml/name_hash.hpp"

namespace tavix::xml {

/// A start or empty tag read in one pass: its name, its attributes and declarations, and their hashes.
struct ScannedTag {
  std::string_view name;
  std::size_t name_hash = 0;
  std::span<const RawAttribute> attributes;
  bool declares = false;  ///< Whether any of `attributes` is a namespace declaration.
  bool empty = false;     ///< Whether it ends in "/>".
  std::size_t size = 0;   ///< Its bytes, from "<" to ">".
};

/// Reads the plain tags that make up nearly all of a document in one pass. It takes only what the careful
/// reading (`Tokenizer` and `AttributeReader`) would read to the same result without an error, and declines
/// the rest: odd spacing, references or line breaks in values, repeated names, very many attributes. Its
/// results stay valid until the next call.
class TagScanner {
 public:
  /// The tag at the start of `text`, which begins with "<" and a byte that is neither "/", "?" nor "!";
  /// null when it is to be read carefully.
  const ScannedTag* scan(std::string_view text);

 private:
  bool scan_attribute(std::string_view text, std::size_t& at);
  bool is_repeated(const RawAttribute& attribute) const noexcept;

  std::vector<RawAttribute, blocks::Allocator<RawAttribute>> found_;
  ScannedTag tag_;
};

}  // namespace tavix::xml
