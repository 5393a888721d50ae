#include "schema/constraints.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <optional>

#include "platform/integers.hpp"
#include "platform/unicode.hpp"
#include "schema/lexical.hpp"
#include "schema/pattern.hpp"
#include "xml/characters.hpp"

namespace tavix::schema {
namespace {

std::size_t utf16_length(std::string_view text) {
  const auto starts_surrogate_pair = [](char byte) { return static_cast<unsigned char>(byte) >= 0xF0; };
  return unicode::length(text) + std::ranges::count_if(text, starts_surrogate_pair);
}

/// Binary values are measured in bytes.
std::int64_t length_of(const ValueType& type, std::string_view value) {
  switch (type.kind) {
    case ValueKind::base64_binary: return static_cast<std::int64_t>(base64_size(value).value_or(0));
    case ValueKind::hex_binary: return std::ssize(value) / 2;
    default: return static_cast<std::int64_t>(utf16_length(value));
  }
}

/// Unordered when the value is not a number.
std::partial_ordering compare(const ValueType& type, std::string_view value, std::int64_t bound) {
  if (const auto number = float_(type, value)) return *number <=> static_cast<double>(bound);
  const std::string_view text = xml::trimmed(value);
  if (const auto number = parse_integer<std::int64_t>(text)) return *number <=> bound;
  return parse_integer<std::uint64_t>(text) ? std::partial_ordering::greater
                                            : std::partial_ordering::unordered;
}

bool is_token(std::string_view text) {
  return !text.starts_with(' ') && !text.ends_with(' ') && text.find("  ") == std::string_view::npos &&
         text.find_first_of("\t\n\r") == std::string_view::npos;
}

bool is_local_name(std::string_view text) { return xml::valid_name(text, xml::Colon::refused); }

bool is_qualified_name(std::string_view text) {
  const std::size_t colon = text.find(':');
  return is_local_name(text.substr(0, colon)) &&
         (colon == std::string_view::npos || is_local_name(text.substr(colon + 1)));
}

std::optional<bool> keeps_bound(ArgumentKind kind, std::int64_t bound, const ValueType& type,
                                std::string_view value) {
  switch (kind) {
    case ArgumentKind::length: return length_of(type, value) == bound;
    case ArgumentKind::min_length: return length_of(type, value) >= bound;
    case ArgumentKind::max_length: return length_of(type, value) <= bound;
    case ArgumentKind::min_inclusive: return std::is_gteq(compare(type, value, bound));
    case ArgumentKind::max_inclusive: return std::is_lteq(compare(type, value, bound));
    case ArgumentKind::min_exclusive: return std::is_gt(compare(type, value, bound));
    case ArgumentKind::max_exclusive: return std::is_lt(compare(type, value, bound));
    default: return std::nullopt;
  }
}

/// None when the argument cannot be evaluated.
std::optional<bool> satisfies(const Argument& argument, const ValueType& type, std::string_view value,
                              Gaps& gaps) {
  constexpr std::int64_t max_name_length = 255;
  switch (argument.kind) {
    case ArgumentKind::pattern: return pattern(argument.value, value, gaps);
    case ArgumentKind::is_positive: return argument.is_off || std::is_gt(compare(type, value, 0));
    case ArgumentKind::is_non_negative: return argument.is_off || std::is_gteq(compare(type, value, 0));
    case ArgumentKind::is_token: return argument.is_off || is_token(value);
    case ArgumentKind::is_id: return argument.is_off || is_local_name(value);
    case ArgumentKind::is_qname: return argument.is_off || is_qualified_name(value);
    case ArgumentKind::is_nc_name:
      return argument.is_off || (is_local_name(value) && length_of(type, value) <= max_name_length);
    default: return argument.bound ? keeps_bound(argument.kind, *argument.bound, type, value) : std::nullopt;
  }
}

}  // namespace

bool meets_constraints(const Validator& validator, const ValueType& type, std::string_view value,
                       Gaps& gaps) {
  return std::ranges::all_of(validator.arguments, [&](const Argument& argument) {
    const std::optional<bool> satisfied = satisfies(argument, type, value, gaps);
    if (!satisfied) gaps.insert(fmt::format("facet:{}.{}", validator.name, argument.name));
    return satisfied.value_or(true);
  });
}

}  // namespace tavix::schema
