#include "schema/lexical.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ascii.hpp"
#include "platform/containers.hpp"
#include "platform/dates.hpp"
#include "platform/integers.hpp"
#include "platform/unicode.hpp"
#include "schema/enums.hpp"
#include "xml/characters.hpp"

namespace tavix::schema {
namespace {

template <std::integral T>
bool is_integer(std::string_view value) {
  return parse_integer<T>(xml::trimmed(value)).has_value();
}

std::string_view without_sign(std::string_view text) {
  return text.starts_with('+') || text.starts_with('-') ? text.substr(1) : text;
}

/// The digits on either side of a decimal point.
struct Digits {
  std::string_view whole;
  std::string_view fraction;
};

/// Reads an optional sign, then at least one digit and at most one point.
std::optional<Digits> read_digits(std::string_view text) {
  text = without_sign(text);
  const std::size_t point = text.find('.');
  const Digits digits{text.substr(0, point), point == std::string_view::npos ? "" : text.substr(point + 1)};
  if (digits.whole.empty() && digits.fraction.empty()) return std::nullopt;
  const auto is_valid = [](std::string_view side) { return side.empty() || ascii::is_digits(side); };
  return is_valid(digits.whole) && is_valid(digits.fraction) ? std::optional(digits) : std::nullopt;
}

bool is_float(std::string_view text) {
  if (is_one_of(text, {"INF", "-INF", "NaN"})) return true;
  const std::size_t exponent = text.find_first_of("Ee");
  return read_digits(text.substr(0, exponent)) &&
         (exponent == std::string_view::npos || ascii::is_digits(without_sign(text.substr(exponent + 1))));
}

bool fits_96_bits(std::string_view digits) {
  constexpr std::string_view limit = "79228162514264337593543950336";
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  return digits.size() == limit.size() ? digits < limit : digits.size() < limit.size();
}

/// A decimal is a 96-bit integer scaled by a power of ten.
bool is_decimal(std::string_view text, Gaps& gaps) {
  constexpr std::size_t max_scale = 28;
  const auto digits = read_digits(text);
  if (!digits || !fits_96_bits(digits->whole)) return false;
  const std::string_view fraction = digits->fraction.substr(0, digits->fraction.find_last_not_of('0') + 1);
  if (fraction.size() > max_scale || !fits_96_bits(std::string(digits->whole).append(fraction))) {
    gaps.emplace("decimal:precision-rounding");
  }
  return true;
}

/// Whether `text` has the shape of a year, a date, a time or some other part of a date-time.
bool is_partial_date_time(std::string_view text) {
  static constexpr ascii::ByteSet characters("0123456789:+.Z-");
  if (text.size() == 4 && ascii::is_digits(text)) return true;
  return characters.skip_in(text) == text.size() && text.find_first_of("-:") != std::string_view::npos;
}

bool is_date_time(std::string_view text, Gaps& gaps) {
  using namespace std::chrono_literals;
  if (is_partial_date_time(text)) {
    gaps.emplace("datetime:non-timestamp");
    return true;
  }
  // XML Schema is stricter than RFC 3339.
  if (text.find_first_of("tz ") != std::string_view::npos) return false;
  const auto parsed = DateTime::parse(text);
  return parsed && parsed->date.year() != 0y && parsed->second != 60s;
}

bool is_enumerated(std::string_view full_name, std::string_view value, Gaps& gaps) {
  const Enum* found = enum_by_name(full_name);
  if (found == nullptr) {
    gaps.insert(fmt::format("enum-source:{}", full_name));
    return true;
  }
  if (found->has_versioned_facets) gaps.insert(fmt::format("enum-facet-version:{}", full_name));
  return found->permits(value);
}

}  // namespace

bool lexical(const ValueType& type, std::string_view value, Gaps& gaps) {
  switch (type.kind) {
    using enum ValueKind;
    case string: return true;
    case boolean:
    case on_off: return schema::boolean(type, value).has_value();
    case true_false: return is_one_of(value, {"true", "false", "t", "f"});
    case true_false_blank: return is_one_of(value, {"true", "false", "t", "f", ""});
    case byte: return is_integer<std::uint8_t>(value);
    case sbyte: return is_integer<std::int8_t>(value);
    case int16: return is_integer<std::int16_t>(value);
    case uint16: return is_integer<std::uint16_t>(value);
    case int32: return is_integer<std::int32_t>(value);
    case uint32: return is_integer<std::uint32_t>(value);
    case int64:
    case integer: return is_integer<std::int64_t>(value);
    case uint64: return is_integer<std::uint64_t>(value);
    case double_:
    case single: return is_float(xml::trimmed(value));
    case decimal: return is_decimal(xml::trimmed(value), gaps);
    case date_time: return is_date_time(xml::trimmed(value), gaps);
    case hex_binary: return value.size() % 2 == 0 && std::ranges::all_of(value, ascii::is_hex_digit);
    case base64_binary: return base64_size(value).has_value();
    case enumeration: return is_enumerated(type.parameter, value, gaps);
    case list: return lexical_list(ValueType::named(type.parameter), value, gaps);
    case unknown: break;
  }
  gaps.insert(fmt::format("lexical:{}", type.name));
  return true;
}

bool lexical_list(const ValueType& item, std::string_view value, Gaps& gaps) {
  const std::vector<std::string_view> tokens = unicode::tokens(value);
  return !tokens.empty() &&
         std::ranges::all_of(tokens, [&](std::string_view token) { return lexical(item, token, gaps); });
}

std::optional<bool> boolean(const ValueType& type, std::string_view value) {
  if (type.kind == ValueKind::boolean) {
    value = xml::trimmed(value);
  } else if (type.kind != ValueKind::on_off) {
    return std::nullopt;
  } else if (is_one_of(value, {"on", "off"})) {
    return value == "on";
  }
  if (is_one_of(value, {"true", "1"})) return true;
  if (is_one_of(value, {"false", "0"})) return false;
  return std::nullopt;
}

std::optional<double> float_(const ValueType& type, std::string_view value) {
  if (type.kind != ValueKind::double_ && type.kind != ValueKind::single) return std::nullopt;
  const std::string text(xml::trimmed(value));
  if (!is_float(text)) return std::nullopt;
  // std::from_chars gives no value for a number out of range, and does not tell too large from too small.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  if (type.kind == ValueKind::single) return strtof_l(text.c_str(), nullptr, c_locale);
  return strtod_l(text.c_str(), nullptr, c_locale);
}

std::optional<std::size_t> base64_size(std::string_view value) {
  std::size_t data = 0;
  std::size_t padding = 0;
  for (const char c : value) {
    if (c == '=') {
      ++padding;
    } else if (padding == 0 && (ascii::is_alphanumeric(c) || c == '+' || c == '/')) {
      ++data;
    } else if (!xml::space(c)) {
      return std::nullopt;
    }
  }
  if (padding > 2 || (data + padding) % 4 != 0) return std::nullopt;
  return data * 3 / 4;
}

}  // namespace tavix::schema
