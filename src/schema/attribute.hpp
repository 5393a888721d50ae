#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "schema/names.hpp"
#include "schema/version.hpp"

namespace tavix::schema {

class Record;

enum class ValueKind : std::uint8_t {
  string,
  boolean,
  on_off,
  true_false,
  true_false_blank,
  byte,
  sbyte,
  int16,
  uint16,
  int32,
  uint32,
  int64,
  uint64,
  integer,
  double_,
  single,
  decimal,
  date_time,
  hex_binary,
  base64_binary,
  enumeration,
  list,
  unknown,
};

/// A value type name of the model, taken apart.
struct ValueType {
  std::string_view name = "StringValue";
  ValueKind kind = ValueKind::string;
  /// What stands in the angle brackets: an enumeration's full name, or the name of a list's item type.
  std::string_view parameter;

  /// Keeps views into `name`.
  static ValueType named(std::string_view name);
};

enum class ArgumentKind : std::uint8_t {
  length,
  min_length,
  max_length,
  pattern,
  min_inclusive,
  max_inclusive,
  min_exclusive,
  max_exclusive,
  is_positive,
  is_non_negative,
  is_token,
  is_nc_name,
  is_id,
  is_qname,
  is_required,
  unknown,
};

/// One constraint of a validator.
struct Argument {
  ArgumentKind kind;
  std::string_view name;  ///< "MaxLength"; may be empty
  std::string_view value;
  std::optional<std::int64_t> bound;  ///< the value, if it is an integer
  bool is_off;                        ///< the value is "false" in any letter case
};

enum class ValidatorKind : std::uint8_t { required, office_version, number, string, enumeration, unknown };

struct Validator {
  ValidatorKind kind;
  std::string_view name;                ///< "StringValidator"
  std::string_view type;                ///< the simple type or enumeration id it draws on; may be empty
  std::optional<ValueType> value_type;  ///< that of `type`, if the model's table of simple types has it
  std::optional<Version> version;
  bool is_initial_version;
  bool is_list;
  std::optional<std::int64_t> union_id;
  std::vector<Argument> arguments;

  static Validator compile(const Record& record);

  /// A validator with a version holds at that version alone, or from it on if it is marked as initial.
  bool applies_at(Version target) const {
    return !version || (is_initial_version ? *version <= target : *version == target);
  }
};

/// The declaration of an attribute.
struct Attribute {
  std::string_view qname;  ///< "w:val", or ":id" for no namespace
  Name name;
  std::string_view property;  ///< "Val"
  ValueType type;
  Version version;
  std::vector<Validator> validators;
  std::string_view json;  ///< the record, as reports quote it

  static Attribute compile(const Record& record);
};

}  // namespace tavix::schema
