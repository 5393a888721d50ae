#include "links/names.hpp"

#include "platform/error.hpp"
#include "platform/unicode.hpp"
#include "text/word.hpp"

namespace tavix::links {
namespace {

bool starts_with_letter(std::string_view text) {
  return !text.empty() && unicode::is_alphabetic(unicode::take_first(text));
}

}  // namespace

std::string bookmark_name(std::string_view text) {
  std::string name = starts_with_letter(text) ? "" : "B";
  for (std::string_view rest = unicode::slice(text, 0, text::max_bookmark_name - name.size());
       !rest.empty();) {
    const char32_t code = unicode::take_first(rest);
    unicode::append(name, unicode::is_alphanumeric(code) ? code : U'_');
  }
  return name;
}

void name_value(std::string_view value) {
  if (value.empty() || unicode::any_of(value, unicode::is_white_space)) {
    throw Error::invalid("Bookmark name requires a nonempty string without whitespace");
  }
}

bool is_identifier(std::string_view name) {
  const auto is_foreign = [](char32_t code) { return code != U'_' && !unicode::is_alphanumeric(code); };
  return (name.starts_with('_') || starts_with_letter(name)) && !unicode::any_of(name, is_foreign);
}

}  // namespace tavix::links
