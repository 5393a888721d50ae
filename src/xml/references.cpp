#include "xml/references.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/ascii.hpp"
#include "platform/error.hpp"
#include "platform/integers.hpp"
#include "platform/unicode.hpp"

namespace tavix::xml {
namespace {

struct Entity {
  std::string_view name;
  char character;
};

constexpr auto predefined =
    std::to_array<Entity>({{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}});

Error bad_reference(std::string_view reason) {
  return Error::invalid("invalid character reference: {}", reason);
}

std::uint32_t number_of(std::string_view digits) {
  const bool hexadecimal = digits.starts_with('x');
  if (hexadecimal) digits.remove_prefix(1);
  if (digits.empty()) throw bad_reference("cannot parse integer from empty string");
  if (digits.starts_with('+') || digits.starts_with('-')) throw bad_reference("unexpected number sign");
  if (!std::ranges::all_of(digits, hexadecimal ? ascii::is_hex_digit : ascii::is_digit)) {
    throw bad_reference("invalid digit found in string");
  }
  const auto number = parse_integer<std::uint32_t>(digits, hexadecimal ? 16 : 10);
  if (!number) throw bad_reference("number too large to fit in target type");
  return *number;
}

}  // namespace

bool append_reference(std::string& out, std::string_view name) {
  if (name.starts_with('#')) {
    const std::uint32_t code = number_of(name.substr(1));
    if (code == 0) throw bad_reference("0x0 character is not permitted in XML");
    if (!unicode::is_scalar(code)) throw bad_reference(fmt::format("`{}` is not a valid codepoint", code));
    unicode::append(out, code);
    return true;
  }
  const auto* entity = std::ranges::find(predefined, name, &Entity::name);
  if (entity == predefined.end()) return false;
  out += entity->character;
  return true;
}

}  // namespace tavix::xml
