#include "xml/declaration.hpp"

#include <optional>
#include <span>

#include "platform/ascii.hpp"
#include "xml/attribute_reader.hpp"

namespace tavix::xml {
namespace {

/// The value of the first of `fields` if it has that name, which is then taken off.
std::optional<std::string_view> take_field(std::span<const RawAttribute>& fields, std::string_view name) {
  if (fields.empty() || fields.front().name != name) return std::nullopt;
  const std::string_view value = fields.front().value;
  fields = fields.subspan(1);
  return value;
}

bool names(std::string_view declared, Encoding encoding) {
  return ascii::equal_ignoring_case(declared, name_of(encoding)) ||
         (encoding != Encoding::utf8 && ascii::equal_ignoring_case(declared, "UTF-16"));
}

}  // namespace

Declaration read_declaration(std::string_view text, Encoding encoding) {
  AttributeReader reader;
  std::span<const RawAttribute> fields = reader.attributes(text);
  const auto version = take_field(fields, "version");
  const auto declared_encoding = take_field(fields, "encoding");
  const auto standalone = take_field(fields, "standalone");

  if (version != "1.0" || !fields.empty()) throw Error::invalid("Invalid or unsupported XML declaration");
  if (text.find('&') != std::string_view::npos) throw Error::invalid("Entity reference in XML declaration");
  if (declared_encoding && !names(*declared_encoding, encoding)) {
    throw Error::invalid("XML encoding declaration does not match supported UTF-8/UTF-16 input");
  }
  if (!standalone) return {};
  if (standalone != "yes" && standalone != "no") throw Error::invalid("Invalid XML standalone declaration");
  return {.standalone = standalone == "yes"};
}

}  // namespace tavix::xml
