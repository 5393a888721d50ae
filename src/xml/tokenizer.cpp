#include "xml/tokenizer.hpp"

#include "platform/ascii.hpp"
#include "xml/characters.hpp"

namespace tavix::xml {
namespace {

constexpr std::size_t npos = std::string_view::npos;

constexpr ascii::ByteSet text_stops("<&");
constexpr ascii::ByteSet tag_stops(">\"'");
constexpr ascii::ByteSet reference_stops(";<&");

Error not_closed(std::string_view what, std::string_view close) {
  return Error::invalid("syntax error: {} not closed: `{}` not found before end of input", what, close);
}

}  // namespace

Error ill_formed(std::string_view fault) { return Error::invalid("ill-formed document: {}", fault); }

Token Tokenizer::next() {
  if (rest_.front() == '&') return reference();
  if (rest_.front() != '<') return {Token::Kind::text, take(0, text_stops.find_in(rest_), 0)};
  if (rest_.starts_with("<?")) return instruction();
  if (rest_.starts_with("<!")) return exclamation();
  return tag();
}

Token Tokenizer::tag() {
  if (rest_.size() > 1 && rest_[1] != '/') {
    if (const ScannedTag* scanned = scanner_.scan(rest_)) {
      const std::size_t closing = scanned->empty ? 2 : 1;
      const Token::Kind kind = scanned->empty ? Token::Kind::empty_tag : Token::Kind::start_tag;
      return {kind, take(1, scanned->size - closing, closing), scanned};
    }
  }
  const std::size_t end = tag_end();
  if (rest_[1] == '/') return {Token::Kind::end_tag, take(2, end, 1)};
  if (rest_[end - 1] == '/') return {Token::Kind::empty_tag, take(1, end - 1, 2)};
  return {Token::Kind::start_tag, take(1, end, 1)};
}

std::size_t Tokenizer::tag_end() const {
  std::size_t at = tag_stops.find_in(rest_, 1);
  while (at < rest_.size() && rest_[at] != '>') {
    const std::size_t closing_quote = rest_.find(rest_[at], at + 1);
    if (closing_quote == npos) throw not_closed("attribute value", rest_.substr(at, 1));
    at = tag_stops.find_in(rest_, closing_quote + 1);
  }
  if (at == rest_.size()) throw not_closed("tag", ">");
  return at;
}

Token Tokenizer::reference() {
  const std::size_t end = reference_stops.find_in(rest_, 1);
  if (!rest_.substr(end).starts_with(';')) {
    throw ill_formed("entity or character reference not closed: `;` not found before end of input");
  }
  return {Token::Kind::reference, take(1, end, 1)};
}

Token Tokenizer::instruction() {
  const bool declaration = rest_.substr(0, white_space.find_in(rest_.substr(0, sizeof "<?xml"))) == "<?xml";
  return {Token::Kind::instruction,
          take_between("<?", "?>", declaration ? "XML declaration" : "processing instruction")};
}

Token Tokenizer::exclamation() {
  if (rest_.starts_with("<![")) return {Token::Kind::cdata, take_between("<![CDATA[", "]]>", "CDATA")};
  if (rest_.starts_with("<!-")) return comment();
  if (rest_.starts_with("<!D") || rest_.starts_with("<!d")) return doctype();
  throw Error::invalid("syntax error: unknown or missed symbol in markup");
}

Token Tokenizer::comment() {
  const std::string_view content = take_between("<!--", "-->", "comment");
  if (has_double_hyphen(content)) throw ill_formed("forbidden string `--` was found in a comment");
  return {Token::Kind::comment, content};
}

Token Tokenizer::doctype() {
  constexpr std::string_view keyword = "<!DOCTYPE";
  const std::string_view open = rest_.substr(0, keyword.size());
  const std::string_view content =
      take_between(ascii::equal_ignoring_case(open, keyword) ? open : keyword, ">", "DOCTYPE");
  if (is_blank(content)) {
    throw ill_formed("`<!DOCTYPE>` declaration does not contain a name of a document type");
  }
  return {Token::Kind::doctype, content};
}

std::string_view Tokenizer::take_between(std::string_view open, std::string_view close,
                                         std::string_view what) {
  const std::size_t end = rest_.starts_with(open) ? rest_.find(close, open.size()) : npos;
  if (end == npos) throw not_closed(what, close);
  return take(open.size(), end, close.size());
}

std::string_view Tokenizer::take(std::size_t start, std::size_t end, std::size_t closing) noexcept {
  const std::string_view content(rest_.data() + start, end - start);
  rest_.remove_prefix(end + closing);
  return content;
}

}  // namespace tavix::xml
