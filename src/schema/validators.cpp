#include "schema/validators.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cstdint>
#include <map>

#include "schema/constraints.hpp"
#include "schema/enums.hpp"
#include "schema/lexical.hpp"

namespace tavix::schema {
namespace {

/// The verdicts of validators that are alternatives to one another.
class Union {
 public:
  void add(bool accepted, Gaps gaps) {
    accepted_ = accepted_ || accepted;
    certain_ = certain_ || (accepted && gaps.empty());
    gaps_.merge(gaps);
  }

  /// Whether a member accepted. The members' gaps matter only if that verdict rests on one.
  bool resolve(Gaps& gaps) {
    if (accepted_ && !certain_) gaps.merge(gaps_);
    return accepted_;
  }

 private:
  bool accepted_ = false;
  bool certain_ = false;
  Gaps gaps_;
};

bool has_checked_range(ValueKind kind) {
  switch (kind) {
    using enum ValueKind;
    case byte:
    case sbyte:
    case int16:
    case uint16:
    case int32:
    case uint32:
    case int64:
    case uint64:
    case integer:
    case double_:
    case single: return true;
    default: return false;
  }
}

/// For a validator that draws on something other than a simple type.
bool accepts_as_enumeration(const Validator& validator, std::string_view value, Gaps& gaps) {
  if (validator.kind == ValidatorKind::enumeration) {
    if (const Enum* found = enum_by_id(validator.type)) return found->permits(value);
  }
  gaps.insert(fmt::format("validator-type:{}", validator.type));
  return true;
}

bool accepts_as_list(const Validator& validator, const ValueType& item, std::string_view value, Gaps& gaps) {
  if (!lexical_list(item, value, gaps)) return false;
  if (!validator.arguments.empty()) gaps.insert(fmt::format("list-facets:{}", validator.name));
  return true;
}

bool accepts(const Validator& validator, const ValueType& declared, std::string_view value, Gaps& gaps) {
  if (!validator.type.empty() && !validator.value_type) return accepts_as_enumeration(validator, value, gaps);
  const ValueType& type = validator.value_type ? *validator.value_type : declared;
  if (validator.is_list) return accepts_as_list(validator, type, value, gaps);
  if (!lexical(type, value, gaps)) return false;
  switch (validator.kind) {
    case ValidatorKind::required:
    case ValidatorKind::office_version: return true;
    case ValidatorKind::number:
      return !has_checked_range(type.kind) || meets_constraints(validator, type, value, gaps);
    case ValidatorKind::string: return meets_constraints(validator, type, value, gaps);
    case ValidatorKind::enumeration:
    case ValidatorKind::unknown: break;
  }
  gaps.insert(fmt::format("validator:{}", validator.name));
  return true;
}

bool is_required(const Attribute& attribute, Version target) {
  const auto waives = [](const Argument& argument) {
    return argument.kind == ArgumentKind::is_required && argument.is_off;
  };
  return attribute.version <= target &&
         std::ranges::any_of(attribute.validators, [&](const Validator& validator) {
           return validator.kind == ValidatorKind::required && validator.applies_at(target) &&
                  std::ranges::none_of(validator.arguments, waives);
         });
}

}  // namespace

FailureCodes check_value(const ValueType& type, std::span<const Validator> validators, std::string_view value,
                         Version target, Gaps& gaps) {
  FailureCodes codes;
  if (!lexical(type, value, gaps)) codes.emplace_back("lexical");

  std::map<std::int64_t, Union> unions;
  for (const Validator& validator : validators) {
    if (!validator.applies_at(target)) continue;
    if (validator.union_id) {
      Gaps own;
      const bool accepted = accepts(validator, type, value, own);
      unions[*validator.union_id].add(accepted, std::move(own));
    } else if (!accepts(validator, type, value, gaps)) {
      codes.push_back(fmt::format("facet:{}", validator.name));
    }
  }
  for (auto& [id, alternatives] : unions) {
    if (!alternatives.resolve(gaps)) codes.emplace_back("union");
  }
  return codes;
}

FailureCodes check_attr(const Attribute& attribute, std::optional<std::string_view> value, Version target,
                        Gaps& gaps) {
  if (!value) return is_required(attribute, target) ? FailureCodes{"required"} : FailureCodes{};
  FailureCodes codes = check_value(attribute.type, attribute.validators, *value, target, gaps);
  if (attribute.version > target) codes.insert(codes.begin(), "version");
  return codes;
}

}  // namespace tavix::schema
