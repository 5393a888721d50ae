#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/error.hpp"
#include "xml/tag_scanner.hpp"

namespace tavix::xml {

/// A piece of the input, without its delimiters and otherwise as written.
struct Token {
  enum class Kind : std::uint8_t {
    start_tag,
    empty_tag,
    end_tag,
    text,
    reference,
    cdata,
    comment,
    instruction,  ///< Also the XML declaration.
    doctype,
  };

  Kind kind;
  std::string_view content;
  /// For a start or empty tag that was read in one pass, what it holds; valid until the next token.
  const ScannedTag* scanned = nullptr;
};

/// Cuts text into tokens, reusing its buffers. Throws `Invalid` for markup that is unknown or never ends; how
/// tokens fit together, and what is inside them, is the parser's business, though most tags come read.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : rest_(text), scanner_(text.size()) {}

  bool done() const noexcept { return rest_.empty(); }

  /// Requires `!done()`.
  Token next();

  /// Takes the end tag at the start of the input when it is written `</name>`, and says whether it did; the
  /// parser names the element it expects to close, so that the usual end tag is read at once.
  bool take_end_tag(std::string_view name) noexcept {
    if (rest_.size() < name.size() + 3 || rest_[0] != '<' || rest_[1] != '/' ||
        rest_[name.size() + 2] != '>' || rest_.substr(2, name.size()) != name) {
      return false;
    }
    rest_.remove_prefix(name.size() + 3);
    return true;
  }

 private:
  Token tag();
  Token reference();
  Token instruction();
  Token exclamation();
  Token comment();
  Token doctype();

  std::size_t tag_end() const;

  /// Takes what stands between `open`, at which the input must be, and the next `close`.
  std::string_view take_between(std::string_view open, std::string_view close, std::string_view what);

  /// Takes the bytes from `start` up to `end`, and a closing delimiter after them.
  std::string_view take(std::size_t start, std::size_t end, std::size_t closing) noexcept;

  std::string_view rest_;
  TagScanner scanner_;
};

Error ill_formed(std::string_view fault);

}  // namespace tavix::xml
