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
  /// Nonzero when the scanner remembers the tag: two tags of one scanner with one serial are equal byte for
  /// byte, so that whatever is made of the one holds for the other.
  std::size_t serial = 0;
};

/// How many tags a scanner of an input of `input_size` bytes remembers at once, a power of two: a small input
/// meets few tags, and a document uses a few dozen distinct tags in any stretch of it.
std::size_t remembered_tags(std::size_t input_size) noexcept;

/// Reads the plain tags that make up nearly all of a document in one pass. It takes only what the careful
/// reading (`Tokenizer` and `AttributeReader`) would read to the same result without an error, and declines
/// the rest: odd spacing, references or line breaks in values, repeated names, very many attributes. The tags
/// of a document repeat, so it remembers those it met more than once and knows them again from their bytes,
/// trying first the tag that came after the last one before. Its results stay valid until the next call.
class TagScanner {
 public:
  /// Remembers `remembered_tags(input_size)` tags.
  explicit TagScanner(std::size_t input_size);

  /// The tag at the start of `text`, which begins with "<" and a byte that is neither "/", "?" nor "!";
  /// null when it is to be read carefully. Every `text` must lie in one input, which outlives the scanner.
  const ScannedTag* scan(std::string_view text);

 private:
  /// A slot of the memo: a tag met once, with `tag.serial` zero and nothing else kept, or a tag remembered.
  struct Remembered {
    std::string_view bytes;  ///< The tag as it stands in the input, from "<" to ">".
    ScannedTag tag;
    std::vector<RawAttribute, blocks::Allocator<RawAttribute>> attributes;
    std::size_t next = 0;   ///< The slot of the tag that followed this one when last it came.
    bool recalled = false;  ///< Whether it came again since another tag last wanted the slot.
  };

  const ScannedTag* read(std::string_view text);
  bool read_attribute(std::string_view text, std::size_t& at);
  bool is_repeated(const RawAttribute& attribute) const noexcept;
  /// Keeps the tag just read in `slot`, which holds its bytes.
  const ScannedTag* remember(Remembered& slot);
  /// The tag of `slot`, which follows the last one.
  const ScannedTag* recall(Remembered& slot) noexcept;

  std::vector<RawAttribute, blocks::Allocator<RawAttribute>> found_;
  ScannedTag tag_;
  std::vector<Remembered, blocks::Allocator<Remembered>> remembered_;
  std::size_t mask_;  ///< Picks a slot from a hash.
  std::size_t serials_ = 0;
  Remembered* last_ = nullptr;  ///< The slot of the last tag, if the scanner remembers it.
};

}  // namespace tavix::xml
