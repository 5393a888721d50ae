#include "schema/attribute.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

#include "platform/ascii.hpp"
#include "platform/containers.hpp"
#include "platform/immortal.hpp"
#include "platform/integers.hpp"
#include "schema/embedded.hpp"
#include "schema/record.hpp"

namespace tavix::schema {
namespace {

template <class Kind>
using Named = std::pair<std::string_view, Kind>;

constexpr auto plain_value_kinds = std::to_array<Named<ValueKind>>({
    {"StringValue", ValueKind::string},
    {"BooleanValue", ValueKind::boolean},
    {"OnOffValue", ValueKind::on_off},
    {"TrueFalseValue", ValueKind::true_false},
    {"TrueFalseBlankValue", ValueKind::true_false_blank},
    {"ByteValue", ValueKind::byte},
    {"SByteValue", ValueKind::sbyte},
    {"Int16Value", ValueKind::int16},
    {"UInt16Value", ValueKind::uint16},
    {"Int32Value", ValueKind::int32},
    {"UInt32Value", ValueKind::uint32},
    {"Int64Value", ValueKind::int64},
    {"UInt64Value", ValueKind::uint64},
    {"IntegerValue", ValueKind::integer},
    {"DoubleValue", ValueKind::double_},
    {"SingleValue", ValueKind::single},
    {"DecimalValue", ValueKind::decimal},
    {"DateTimeValue", ValueKind::date_time},
    {"HexBinaryValue", ValueKind::hex_binary},
    {"Base64BinaryValue", ValueKind::base64_binary},
});

constexpr auto generic_value_kinds = std::to_array<Named<ValueKind>>({
    {"EnumValue", ValueKind::enumeration},
    {"ListValue", ValueKind::list},
});

constexpr auto argument_kinds = std::to_array<Named<ArgumentKind>>({
    {"Length", ArgumentKind::length},
    {"MinLength", ArgumentKind::min_length},
    {"MaxLength", ArgumentKind::max_length},
    {"Pattern", ArgumentKind::pattern},
    {"MinInclusive", ArgumentKind::min_inclusive},
    {"MaxInclusive", ArgumentKind::max_inclusive},
    {"MinExclusive", ArgumentKind::min_exclusive},
    {"MaxExclusive", ArgumentKind::max_exclusive},
    {"IsPositive", ArgumentKind::is_positive},
    {"IsNonNegative", ArgumentKind::is_non_negative},
    {"IsToken", ArgumentKind::is_token},
    {"IsNcName", ArgumentKind::is_nc_name},
    {"IsId", ArgumentKind::is_id},
    {"IsQName", ArgumentKind::is_qname},
    {"IsRequired", ArgumentKind::is_required},
});

constexpr auto validator_kinds = std::to_array<Named<ValidatorKind>>({
    {"RequiredValidator", ValidatorKind::required},
    {"OfficeVersionValidator", ValidatorKind::office_version},
    {"NumberValidator", ValidatorKind::number},
    {"StringValidator", ValidatorKind::string},
    {"EnumValidator", ValidatorKind::enumeration},
});

template <class Kind, std::size_t size>
Kind kind_named(const std::array<Named<Kind>, size>& kinds, std::string_view name) {
  const auto* found = std::ranges::find(kinds, name, &Named<Kind>::first);
  return found == kinds.end() ? Kind::unknown : found->second;
}

std::unordered_map<std::string_view, ValueType> read_simple_types() {
  const Section section(embedded::simple_types);
  std::unordered_map<std::string_view, ValueType> types;
  for (const auto& [name, type] : section.root().members()) {
    types.emplace(name, ValueType::named(type.text()));
  }
  return types;
}

std::optional<ValueType> simple_type(std::string_view name) {
  static const auto& types = immortal(read_simple_types());
  if (const ValueType* type = find_value(types, name)) return *type;
  return std::nullopt;
}

Argument compile_argument(const Record& record) {
  const std::string_view name = record["Name"].text();
  const std::string_view value = record["Value"].text();
  return {
      .kind = kind_named(argument_kinds, name),
      .name = name,
      .value = value,
      .bound = parse_integer<std::int64_t>(value),
      .is_off = ascii::equal_ignoring_case(value, "false"),
  };
}

}  // namespace

ValueType ValueType::named(std::string_view name) {
  const std::size_t bracket = name.find('<');
  if (bracket == std::string_view::npos || !name.ends_with('>')) {
    return {.name = name, .kind = kind_named(plain_value_kinds, name)};
  }
  return {
      .name = name,
      .kind = kind_named(generic_value_kinds, name.substr(0, bracket)),
      .parameter = name.substr(bracket + 1, name.size() - bracket - 2),
  };
}

Validator Validator::compile(const Record& record) {
  const std::string_view name = record["Name"].text();
  const std::string_view type = record["Type"].text();
  const Record version = record["Version"];
  return {
      .kind = kind_named(validator_kinds, name),
      .name = name,
      .type = type,
      .value_type = simple_type(type),
      .version = version.is_null() ? std::nullopt : std::optional(version.version()),
      .is_initial_version = record["IsInitialVersion"].is_true(),
      .is_list = record["IsList"].is_true(),
      .union_id = record["UnionId"].integer(),
      .arguments = record["Arguments"].map(compile_argument),
  };
}

Attribute Attribute::compile(const Record& record) {
  const std::string_view qname = record["QName"].text();
  return {
      .qname = qname,
      .name = expand(qname),
      .property = record["PropertyName"].text(),
      .type = ValueType::named(record["Type"].text()),
      .version = record["Version"].version(),
      .validators = record["Validators"].map(Validator::compile),
      .json = record.json(),
  };
}

}  // namespace tavix::schema
